#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "users/UserGroups.h"

class Database;

// Logging in and changing one's own password. Passwords are kept only as
// argon2id hashes; names and passwords are always bound, never put into SQL.
namespace UserAccounts {

struct User {
    QString id;   // USER_INFO.ID as decimal text
    QString name; // USER_INFO.USERNAME
    // Logged in with the initial password (new, reset, or the administrator's
    // own from the installation): must choose his own now.
    bool mustChoosePassword = false;
};

// Every user (ID and name), in the order the users were created. Throws DbError.
QList<UserGroups::Member> users(Database &db);
// The names offered in the login window, in the same order.
QStringList userNames(Database &db);

// The first user (by ID) of that name whose stored password matches. A user
// that was created without a password still has the initial one, as the
// windows tell the users. Throws DbError.
std::optional<User> authenticate(Database &db, const QString &name, const QString &password,
                                 const QString &initialPassword);

// Whether a password may be chosen: the initial password is on every login
// window, so it is refused, and so is one shorter than minLength characters.
// Only a password being chosen is held to this, never one already stored.
enum class NewPasswordProblem { None, TooShort, InitialPassword };
NewPasswordProblem checkNewPassword(const QString &password, const QString &initialPassword, int minLength);

enum class ChangeResult { Changed, NoSuchUser, HashFailed };
// Stores the new password of the user with that id. Throws DbError.
ChangeResult changePassword(Database &db, const QString &userId, const QString &password);

// The administrator's row can be neither deleted nor renamed: the name is what
// makes him the administrator.
bool isAdministratorName(const QString &name);

// Whether storing name on the user with that id would rename the
// administrator (his stored name, not the one being edited, decides). Throws DbError.
bool renamesAdministrator(Database &db, qint64 userId, const QString &name);

// Whether another user (not excludeId; -1 for a new one) already has that name,
// ignoring surrounding blanks. Names are how users log in and how the
// administrator is known, so they stay unique also on rename. Throws DbError.
bool nameTaken(Database &db, const QString &name, qint64 excludeId = -1);

// Drops the user's password: he logs in with the initial password again and is
// then asked to choose his own. Returns false when there is no such user. Throws DbError.
bool resetPassword(Database &db, qint64 userId);

// Puts a user into a group (0: none). Returns false when there is no such user. Throws DbError.
bool assignToGroup(Database &db, qint64 userId, qint64 groupId);

} // namespace UserAccounts
