#pragma once

#include <QString>
#include <optional>

class Database;

// Rules of the clinic's own record (COMPANY): its first row gives every new
// record its company and the main window its caption.
namespace CompanyRules {

// The installation's placeholder name, blanks around it ignored.
bool isPlaceholder(const QString &name);
// The last row stays: no window can add one, and without it the program would
// run nameless with company 0.
bool canDelete(Database &db);

struct Company {
    QString id;
    QString name;
};
// The first row, the one the program runs as; nothing when there is none or it
// has no name. Throws DbError.
std::optional<Company> current(Database &db);

} // namespace CompanyRules
