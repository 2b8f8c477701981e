/*
 * Checks a name against the installation's placeholder and reads COMPANY afresh for its row count
 * or first row, caching nothing.
 */
#include "catalogues/CompanyRules.h"

#include "data/Database.h"
#include "data/InstallRows.h"

#include <QSqlQuery>

namespace CompanyRules {

bool isPlaceholder(const QString &name)
{
    return name.trimmed() == InstallRows::kPlaceholderCompany;
}

bool canDelete(Database &db)
{
    return db.scalar(QStringLiteral("select count(*) from COMPANY")).toLongLong() > 1;
}

std::optional<Company> current(Database &db)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, COMPANY_NAME FROM COMPANY ORDER BY ID") + db.dialect().limit(1));
    // A null name reads as empty text too, while one of blanks alone still passes.
    if (!q.next() || q.value(1).toString().isEmpty())
        return std::nullopt;
    return Company{q.value(0).toString(), q.value(1).toString()};
}

} // namespace CompanyRules
