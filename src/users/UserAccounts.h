#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Database;

// Logging in and changing one's own password. Passwords are kept only as
// argon2id hashes; names and passwords are always bound, never put into SQL.
namespace UserAccounts {

struct User {
    QString id;   // USER_INFO.ID as decimal text
    QString name; // USER_INFO.USERNAME
};

// The names offered in the login window, in the order the users were created.
QStringList userNames(Database &db);

// The first user (by ID) of that name whose stored password matches. A user
// that was created without a password still has the initial one, as the
// windows tell the users. Throws DbError.
std::optional<User> authenticate(Database &db, const QString &name, const QString &password,
                                 const QString &initialPassword);

enum class ChangeResult { Changed, NoSuchUser, HashFailed };
// Stores the new password of the user with that id. Throws DbError.
ChangeResult changePassword(Database &db, const QString &userId, const QString &password);

} // namespace UserAccounts
