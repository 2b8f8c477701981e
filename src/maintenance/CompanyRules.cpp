/*
 * Recognises the placeholder company by its trimmed name and allows a deletion only while more
 * than one company is stored.
 */
#include "maintenance/CompanyRules.h"

#include "data/Database.h"
#include "data/InstallRows.h"

namespace CompanyRules {

bool isPlaceholder(const QString &name)
{
    return name.trimmed() == InstallRows::kPlaceholderCompany;
}

bool canDelete(Database &db)
{
    return db.scalar(QStringLiteral("select count(*) from COMPANY")).toLongLong() > 1;
}

} // namespace CompanyRules
