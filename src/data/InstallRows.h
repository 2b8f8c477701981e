#pragma once

#include <QList>
#include <QPair>
#include <QString>

class Database;

// The rows every new database starts with: the administrator, the clinic's
// placeholder record and the program names that permissions are granted on.
namespace InstallRows {

inline const QString kAdministrator = QStringLiteral("管理员");
inline const QString kPlaceholderCompany = QStringLiteral("澄穗软件");

// (program name, window class) in the order they are installed.
const QList<QPair<QString, QString>> &programs();

// Writes the rows into an empty database. adminPasswordHash is the stored form
// of the administrator's first password.
void fill(Database &db, const QString &adminPasswordHash);

// Adds the programs a store installed by an older version lacks (matched by
// name), so rights can be given on windows added since. A store without any
// program rows is left alone. Runs inside the caller's transaction.
void addMissingPrograms(Database &db);

} // namespace InstallRows
