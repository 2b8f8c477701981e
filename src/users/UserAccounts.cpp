/*
 * Reads and changes the login data in USER_INFO on behalf of the windows, with no state of its
 * own. An empty SPASSWORD is the link between the functions: resetPassword() produces it,
 * authenticate() then accepts the initial password and reports that a new one is due, and
 * changePassword() ends that state by storing a hash. The name checks support the edit window,
 * which must call them before it posts a record.
 */
#include "users/UserAccounts.h"
#include "common/LoginContext.h"
#include "common/PasswordHash.h"
#include "data/Database.h"

#include <QSqlQuery>

namespace UserAccounts {

QList<UserGroups::Member> users(Database &db)
{
    QList<UserGroups::Member> out;
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, USERNAME FROM USER_INFO ORDER BY ID"));
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

QStringList userNames(Database &db)
{
    QStringList out;
    for (const UserGroups::Member &u : users(db))
        out << u.name;
    return out;
}

std::optional<User> authenticate(Database &db, const QString &name, const QString &password,
                                 const QString &initialPassword)
{
    // An empty password is turned away before any comparison, so it matches no row, whatever the
    // initial password is.
    if (name.isEmpty() || password.isEmpty())
        return std::nullopt;
    struct Row {
        QString id, name, stored;
    };
    QList<Row> rows;
    {
        // The inner block ends the query before the hashes are verified, which is slow by design
        // with argon2id.
        QSqlQuery q = db.query(QStringLiteral("SELECT ID, USERNAME, SPASSWORD FROM USER_INFO WHERE USERNAME = ? ORDER BY ID"),
                               {name});
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    }
    for (const Row &r : rows) {
        // A NULL password reads as an empty string and is compared with the initial password;
        // otherwise the hash decides. If several rows share the name, a mismatch moves on to the
        // next one.
        const bool ok = r.stored.isEmpty() ? password == initialPassword : PasswordHash::verify(r.stored, password);
        // Whoever comes in with the initial password has not chosen his own,
        // whatever is stored: the administrator's row starts with its hash.
        if (ok)
            return User{r.id, r.name, r.stored.isEmpty() || password == initialPassword};
    }
    return std::nullopt;
}

NewPasswordProblem checkNewPassword(const QString &password, const QString &initialPassword, int minLength)
{
    // Tested before the length, so an initial password that is also too short is reported as the
    // initial one.
    if (password == initialPassword)
        return NewPasswordProblem::InitialPassword;
    // Characters as the user types them, not UTF-16 units.
    if (password.toUcs4().size() < minLength)
        return NewPasswordProblem::TooShort;
    return NewPasswordProblem::None;
}

ChangeResult changePassword(Database &db, const QString &userId, const QString &password)
{
    // Hashing comes first, so a failure leaves the row untouched. An empty string must not be
    // stored, since authenticate() would read it as no password chosen.
    const QString stored = PasswordHash::hash(password);
    if (stored.isEmpty())
        return ChangeResult::HashFailed;
    bool ok = false;
    const qint64 id = userId.toLongLong(&ok);
    if (!ok)
        return ChangeResult::NoSuchUser;
    const int n = db.exec(QStringLiteral("UPDATE USER_INFO SET SPASSWORD = ? WHERE ID = ?"), {stored, id});
    return n > 0 ? ChangeResult::Changed : ChangeResult::NoSuchUser;
}

bool isAdministratorName(const QString &name)
{
    // The comparison is exact, including case and blanks.
    return name == LoginContext::kAdministrator;
}

bool renamesAdministrator(Database &db, qint64 userId, const QString &name)
{
    const QString stored = db.scalar(QStringLiteral("SELECT USERNAME FROM USER_INFO WHERE ID = ?"), {userId}).toString();
    // An unchanged name gives false, so the administrator's other fields can still be saved.
    return isAdministratorName(stored) && name != stored;
}

bool nameTaken(Database &db, const QString &name, qint64 excludeId)
{
    // The default of -1 excludes no row as long as ids are not negative. Blanks are trimmed from
    // the argument, not from the stored names.
    const QVariant n = db.scalar(QStringLiteral("SELECT count(*) FROM USER_INFO WHERE USERNAME = ? AND ID <> ?"),
                                 {name.trimmed(), excludeId});
    return n.toLongLong() > 0;
}

bool resetPassword(Database &db, qint64 userId)
{
    // NULL, not a hash of the initial password, so the reset stays valid if the initial password
    // changes later.
    return db.exec(QStringLiteral("UPDATE USER_INFO SET SPASSWORD = NULL WHERE ID = ?"), {userId}) > 0;
}

bool assignToGroup(Database &db, qint64 userId, qint64 groupId)
{
    return db.exec(QStringLiteral("UPDATE USER_INFO SET GroupID = ? WHERE ID = ?"), {groupId, userId}) > 0;
}

} // namespace UserAccounts
