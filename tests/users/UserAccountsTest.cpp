/*
 * Checks logging in, storing passwords and the rule for new ones against UserAccounts directly,
 * with no window involved. The tests that need a database each build their own TestEnv, which
 * already holds the administrator, and add further users with addUser, so no test sees another's
 * rows. In the table-driven tests the _data function supplies the rows and the function of the
 * same name runs once for each of them, reading the columns by name. The rule for new passwords is
 * checked apart from logging in: authenticate only reports that a password must be replaced, while
 * checkNewPassword judges the replacement.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"

#include "common/PasswordHash.h"
#include "users/UserAccounts.h"

#include <QTest>

// Lets addColumn and QFETCH carry the enum as the type of a data column, as newPasswordRule does.
Q_DECLARE_METATYPE(UserAccounts::NewPasswordProblem)

namespace {
// A null password leaves SPASSWORD NULL, the state of a user who never set one. An empty but
// non-null string would be hashed like any other, so callers pass QString() for a user without a
// password.
qint64 addUser(TestEnv &env, const QString &name, const QString &password)
{
    return env.db.insertRow(QStringLiteral("USER_INFO"),
                            {{QStringLiteral("USERNAME"), name},
                             {QStringLiteral("SPASSWORD"), password.isNull() ? QVariant() : PasswordHash::hash(password)}});
}
} // namespace

class UserAccountsTest : public QObject {
    Q_OBJECT
private slots:
    void authenticate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("who"); // the user that logs in; empty: refused

        QTest::newRow("administrator") << "管理员" << "580917" << "管理员";
        QTest::newRow("wrong password") << "管理员" << "580918" << "";
        QTest::newRow("empty password") << "管理员" << "" << "";
        QTest::newRow("quote in name and password") << "O'Neil" << "a'b\"c" << "O'Neil";
        QTest::newRow("quote user, wrong password") << "O'Neil" << "a'b" << "";
        // Neither the name nor the password may end up as part of the SQL text. Taken literally,
        // this name belongs to nobody, so the login is refused.
        QTest::newRow("injection is just a name") << "管理员' OR '1'='1" << "x' OR '1'='1" << "";
        QTest::newRow("injection in password") << "管理员" << "' OR '1'='1" << "";
        QTest::newRow("password differs in case") << "前台" << "ABC" << "";
        // The row has no hash, so the password typed is compared with the initial one that the
        // caller hands to authenticate.
        QTest::newRow("created without password: initial one") << "新用户" << "580917" << "新用户";
        QTest::newRow("created without password: other") << "新用户" << "123" << "";
    }
    void authenticate()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, who);
        TestEnv env;
        const qint64 oneil = addUser(env, QStringLiteral("O'Neil"), QStringLiteral("a'b\"c"));
        addUser(env, QStringLiteral("前台"), QStringLiteral("abc"));
        const qint64 fresh = addUser(env, QStringLiteral("新用户"), QString());
        // The initial password is a parameter, not something authenticate looks up, so each caller
        // decides what users without a hash may log in with.
        const auto user = UserAccounts::authenticate(env.db, name, password, QStringLiteral("580917"));
        QCOMPARE(user.has_value(), !who.isEmpty());
        // A refused login has no user to look at; going on would dereference an empty optional.
        if (!user)
            return;
        QCOMPARE(user->name, who);
        if (who == QStringLiteral("O'Neil"))
            QCOMPARE(user->id, QString::number(oneil));
        if (who == QStringLiteral("新用户"))
            QCOMPARE(user->id, QString::number(fresh));
    }

    // Names need not be unique in the table, so authenticate cannot stop at the first row of that
    // name. With "two" the first row's hash fails and the second row's id must come back.
    void sameNameUsersAreToldApartByPassword()
    {
        TestEnv env;
        const qint64 first = addUser(env, QStringLiteral("张医生"), QStringLiteral("one"));
        const qint64 second = addUser(env, QStringLiteral("张医生"), QStringLiteral("two"));
        QCOMPARE(UserAccounts::authenticate(env.db, QStringLiteral("张医生"), QStringLiteral("one"), {})->id,
                 QString::number(first));
        QCOMPARE(UserAccounts::authenticate(env.db, QStringLiteral("张医生"), QStringLiteral("two"), {})->id,
                 QString::number(second));
        // The list keeps both entries of a shared name and does not merge them.
        QCOMPARE(UserAccounts::userNames(env.db),
                 (QStringList{QStringLiteral("管理员"), QStringLiteral("张医生"), QStringLiteral("张医生")}));
    }

    void changePasswordStoresAHash()
    {
        TestEnv env;
        const qint64 id = addUser(env, QStringLiteral("前台"), QStringLiteral("old"));
        QCOMPARE(UserAccounts::changePassword(env.db, QString::number(id), QStringLiteral("new'pw")),
                 UserAccounts::ChangeResult::Changed);
        // Reads the column itself, because a successful login would not show whether the password
        // was stored in plain text.
        const QString stored =
            env.db.scalar(QStringLiteral("SELECT SPASSWORD FROM USER_INFO WHERE ID=?"), {id}).toString();
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!stored.contains(QStringLiteral("new'pw")));
        QVERIFY(!UserAccounts::authenticate(env.db, QStringLiteral("前台"), QStringLiteral("old"), {}));
        QVERIFY(UserAccounts::authenticate(env.db, QStringLiteral("前台"), QStringLiteral("new'pw"), {}));
        // Only that user changed.
        QVERIFY(UserAccounts::authenticate(env.db, QStringLiteral("管理员"), QStringLiteral("580917"), {}));
        // An id without a row is reported as NoSuchUser and not as a change that silently touched
        // nothing.
        QCOMPARE(UserAccounts::changePassword(env.db, QStringLiteral("99999"), QStringLiteral("x")),
                 UserAccounts::ChangeResult::NoSuchUser);
    }

    // Whoever comes in with the initial password is asked to choose his own:
    // a new or reset user (no hash) and the administrator, whose row starts
    // with the hash of the initial password, or a user who chose it before
    // it was refused.
    void initialPasswordMustBeReplaced_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("mustChoose");
        QTest::newRow("administrator of a new installation") << "管理员" << "580917" << true;
        QTest::newRow("new user") << "新用户" << "580917" << true;
        QTest::newRow("user who chose the initial password") << "老用户" << "580917" << true;
        QTest::newRow("user with his own") << "前台" << "abc123" << false;
        // Three characters are fewer than the six used as minimum below, yet the login neither
        // fails nor asks for a new password: length matters only when a password is chosen.
        QTest::newRow("own password shorter than today's minimum") << "短密码" << "abc" << false;
    }
    void initialPasswordMustBeReplaced()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, mustChoose);
        TestEnv env;
        addUser(env, QStringLiteral("新用户"), QString());
        addUser(env, QStringLiteral("老用户"), QStringLiteral("580917"));
        addUser(env, QStringLiteral("前台"), QStringLiteral("abc123"));
        addUser(env, QStringLiteral("短密码"), QStringLiteral("abc"));
        // All the rows are logins that succeed; only the flag on the returned user differs.
        const auto user = UserAccounts::authenticate(env.db, name, password, QStringLiteral("580917"));
        QVERIFY(user);
        QCOMPARE(user->mustChoosePassword, mustChoose);
    }

    void newPasswordRule_data()
    {
        using P = UserAccounts::NewPasswordProblem;
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("minLength");
        QTest::addColumn<P>("problem");
        QTest::newRow("the initial password") << "580917" << "580917" << 6 << P::InitialPassword;
        QTest::newRow("another initial password") << "246810" << "246810" << 6 << P::InitialPassword;
        // Only the initial password handed in is refused. A value that is initial elsewhere passes
        // as an ordinary one.
        QTest::newRow("the default when another is set") << "580917" << "246810" << 6 << P::None;
        QTest::newRow("one short") << "abcde" << "580917" << 6 << P::TooShort;
        QTest::newRow("just long enough") << "abcdef" << "580917" << 6 << P::None;
        // Six characters meet a minimum of six, although they take eighteen bytes in UTF-8. The
        // next row guards the opposite mistake: counting UTF-16 units would give 4 >= 3 and let a
        // password of two characters through.
        QTest::newRow("Chinese characters count one each") << "我的新的密码" << "580917" << 6 << P::None;
        // Four UTF-16 units, two characters.
        QTest::newRow("characters beyond the basic plane") << QStringLiteral("\U00020000\U00020001") << "580917" << 3
                                                           << P::TooShort;
    }
    void newPasswordRule()
    {
        QFETCH(QString, password);
        QFETCH(QString, initial);
        QFETCH(int, minLength);
        QFETCH(UserAccounts::NewPasswordProblem, problem);
        QCOMPARE(UserAccounts::checkNewPassword(password, initial, minLength), problem);
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output is included below, after the full
// definition it refers to.
CLINIC_TEST(UserAccountsTest)
#include "UserAccountsTest.moc"
