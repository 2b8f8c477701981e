#pragma once

#include <QString>
#include <QStringList>

class Database;

// Rights of one user on one program: seven values joined by "|" in the order
// Run, Append, Editqx, Del, Report, BrowseAll, EditAll.
namespace Rights {
inline const QString kNone = QStringLiteral("FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE");
inline const QString kAll = QStringLiteral("TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE");
enum Element { Run = 0, Append = 1, Edit = 2, Delete = 3, Print = 4, BrowseAll = 5, EditAll = 6 };
// The five rights a window is granted (Run to Print), the one type for them:
// what a window may do, and what the rights windows show and store.
struct Five {
    bool run = false, append = false, edit = false, del = false, print = false;
    bool operator==(const Five &) const = default;
};
// An element denies exactly when, upper-cased, it is "FALSE"; a missing one denies too.
bool grants(const QString &rights, Element e);
} // namespace Rights

// PROGRAM.ID of the program with that name as text, or "0".
QString GetProgramID(Database &db, const QString &programName);
// The rights string of a user on a program (the company takes no part).
QString GetUserRights(Database &db, const QString &programId, const QString &userId, const QString &companyId = {});
