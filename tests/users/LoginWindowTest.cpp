/*
 * Drives the login window and the password window against a test database and checks messages,
 * dialog results, the login context and the stored passwords. TestEnv supplies the context, an
 * administrator who is already logged in and a prompter that logs messages, so login tests first
 * reset the login context. TfmLogin fills that context on success and opens TfmUpdatePass when the
 * initial password was used; TfmUpdatePass changes the password of whoever is logged in. New
 * passwords are confirmed through UserAccounts::authenticate, not by looking at the stored text.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"

#include "users/TfmLogin.h"
#include "users/TfmUpdatePass.h"
#include "users/UserAccounts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using WindowDriver::whenModal;

namespace {
// The blanks around the text are part of the message and are compared exactly.
const QString kChoose = QStringLiteral("  请选择用户名并输入正确的密码!   ");
const QString kWrong = QStringLiteral("您输入的密码或用户及密码错误!\n不能继续!");
} // namespace

class LoginWindowTest : public QObject {
    Q_OBJECT
private slots:
    void listsUsersAndShowsConfiguredHint()
    {
        TestEnv env;
        env.context().setSetting(QStringLiteral("login"), QStringLiteral("initpass"), QStringLiteral("246810"));
        env.db.insertRow(QStringLiteral("USER_INFO"), {{QStringLiteral("USERNAME"), QStringLiteral("前台")}});
        // Clears the administrator's login that TestEnv sets up, so the window starts as it would
        // before anyone has logged in.
        env.context().login = LoginContext{};
        TfmLogin w(env.context());
        QCOMPARE(w.windowTitle(), QStringLiteral("登录"));
        // One row comes from the installation and one from the insert above; the administrator's
        // comes first and is preselected.
        QCOMPARE(w.Uname->count(), 2);
        QCOMPARE(w.Uname->itemText(0), QStringLiteral("管理员"));
        QCOMPARE(w.Uname->currentIndex(), 0);
        QVERIFY(!w.Uname->isEditable());
        QCOMPARE(w.pass->echoMode(), QLineEdit::Password);
        QCOMPARE(w.lbHint->text(), QStringLiteral("缺省密码: 246810"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty password") << "管理员" << "" << kChoose;
        QTest::newRow("wrong password") << "管理员" << "580916" << kWrong;
        // Spliced into an SQL text, this name and password would change the condition. The
        // ordinary refusal shows that both are treated as plain values.
        QTest::newRow("quote user, wrong password") << "O'Neil" << "' OR '1'='1" << kWrong;
    }
    void refusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        TestEnv env;
        // The user must exist, because the list is not editable and setCurrentText selects only an
        // entry it finds. His hash is a real one, so it is the password alone that fails.
        env.db.insertRow(QStringLiteral("USER_INFO"), {{QStringLiteral("USERNAME"), QStringLiteral("O'Neil")},
                                                       {QStringLiteral("SPASSWORD"), TestEnv::adminPasswordHash()}});
        env.context().login = LoginContext{};
        TfmLogin w(env.context());
        w.show();
        w.Uname->setCurrentText(user);
        QTest::keyClicks(w.pass, password);
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QCOMPARE(env.prompter.texts_(), QStringList{message});
        QVERIFY(w.isVisible());
        // 0 is also the value of QDialog::Rejected, so it takes the visibility check above to show
        // that the dialog is still open.
        QCOMPARE(w.result(), 0);
        QVERIFY(!env.context().login.LoggedIn);
        QVERIFY(env.context().login.CurrentUserName.isEmpty());
        // The user may try again.
        env.prompter.clear();
        // The log was just cleared, so one entry means that the second click was handled and
        // refused anew.
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QCOMPARE(env.prompter.log.size(), 1);
    }

    void emptyUserTable()
    {
        // Without the installation's rows there is no administrator either and nothing can be
        // selected. A filled password does not help: the message is the one that asks for a user.
        TestEnv env(TestEnv::Options{.installRows = false});
        env.context().login = LoginContext{};
        TfmLogin w(env.context());
        QCOMPARE(w.Uname->count(), 0);
        w.pass->setText(QStringLiteral("580917"));
        w.confirm();
        QCOMPARE(env.prompter.texts_(), QStringList{kChoose});
    }

    void successFillsTheLoginContext()
    {
        TestEnv env;
        // 580917 is his own password here, not the initial one.
        env.context().setSetting(QStringLiteral("login"), QStringLiteral("initpass"), QStringLiteral("246810"));
        const qint64 id = env.db.insertRow(QStringLiteral("USER_INFO"),
                                           {{QStringLiteral("USERNAME"), QStringLiteral("O'Neil")},
                                            {QStringLiteral("SPASSWORD"), TestEnv::adminPasswordHash()}});
        env.context().login = LoginContext{};
        TfmLogin w(env.context());
        w.show();
        // The spy has to exist before the key press, since it records only signals sent after its
        // creation.
        QSignalSpy accepted(&w, &QDialog::accepted);
        // Index 1 is the user inserted above; index 0 is the administrator.
        w.Uname->setCurrentIndex(1);
        QTest::keyClicks(w.pass, QStringLiteral("580917"));
        QTest::keyClick(w.pass, Qt::Key_Return);
        QCOMPARE(accepted.size(), 1);
        QVERIFY(env.prompter.log.isEmpty());
        const LoginContext &l = env.context().login;
        QVERIFY(l.LoggedIn);
        QCOMPARE(l.CurrentUserName, QStringLiteral("O'Neil"));
        // The context keeps the id as text, so the row's number is converted for the comparison.
        QCOMPARE(l.CurrentUserID, QString::number(id));
    }

    void cancelEndsTheLogin()
    {
        TestEnv env;
        env.context().login = LoginContext{};
        TfmLogin w(env.context());
        w.show();
        QSignalSpy rejected(&w, &QDialog::rejected);
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
        QCOMPARE(rejected.size(), 1);
        QVERIFY(!env.context().login.LoggedIn);
    }

    void passwordChangeRefusals_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("minLength"); // dentra.dll [login] minpasslen; empty: none written
        QTest::addColumn<QString>("message");
        const QString initial = QStringLiteral("   不能使用初始密码,请设置您自己的密码!   ");
        // The rows also fix the order of the checks. "abc" with an empty repeat is reported as
        // empty, not as different, and "abc" with "ABC" as different, not as too short, although
        // three characters are below the minimum of six.
        QTest::newRow("both empty") << "" << "" << "" << "   不能为空密码!   ";
        QTest::newRow("second empty") << "abc" << "" << "" << "   不能为空密码!   ";
        QTest::newRow("differ in case") << "abc" << "ABC" << "" << "   两次密码不一致!   ";
        QTest::newRow("the initial password") << "580917" << "580917" << "" << initial;
        // Six characters satisfy the configured minimum of 4, so the refusal can only be due to
        // this being the initial password.
        QTest::newRow("the initial password, any length") << "580917" << "580917" << "4" << initial;
        QTest::newRow("five characters, six by default") << "ab3de" << "ab3de" << "" << "   密码至少需要6位!   ";
        // Five characters, but 15 bytes in UTF-8: a count of bytes would let this one through.
        QTest::newRow("five Chinese characters") << "我的新密码" << "我的新密码" << "" << "   密码至少需要6位!   ";
        QTest::newRow("seven, eight configured") << "abc4567" << "abc4567" << "8" << "   密码至少需要8位!   ";
        // A setting that is not a number falls back to six, so these five characters are still too
        // few.
        QTest::newRow("unreadable setting: six") << "abc45" << "abc45" << "none" << "   密码至少需要6位!   ";
    }
    void passwordChangeRefusals()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, minLength);
        QFETCH(QString, message);
        TestEnv env;
        // An empty column leaves the setting unwritten, which is how the default of six is tested.
        if (!minLength.isEmpty())
            env.context().setSetting(QStringLiteral("login"), QStringLiteral("minpasslen"), minLength);
        // The stored value is read before the window is used and again after the refusal; equality
        // proves that nothing was written.
        const QVariant before = env.db.scalar(QStringLiteral("SELECT SPASSWORD FROM USER_INFO WHERE ID=?"),
                                              {env.context().login.CurrentUserID.toLongLong()});
        TfmUpdatePass w(env.context());
        w.show();
        // The rows contain Chinese text, which QTest::keyClicks cannot type because it reduces
        // each character to Latin-1.
        WindowDriver::typeText(w.ps1, first);
        WindowDriver::typeText(w.ps2, second);
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QCOMPARE(env.prompter.texts_(), QStringList{message});
        QCOMPARE(env.prompter.log.first().kind, ScriptedPrompter::Kind::Warn);
        QCOMPARE(env.prompter.log.first().title, QStringLiteral("信息提示"));
        QVERIFY(w.isVisible());
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT SPASSWORD FROM USER_INFO WHERE ID=?"),
                               {env.context().login.CurrentUserID.toLongLong()}),
                 before);
    }

    void passwordChangeStoresTheNewPassword()
    {
        TestEnv env;
        env.context().setSetting(QStringLiteral("login"), QStringLiteral("initpass"), QStringLiteral("111222"));
        // The login is switched before the window is created, so the change must reach this user's
        // row and not the administrator's.
        const qint64 id = env.loginAsUser(QStringLiteral("前台"));
        TfmUpdatePass w(env.context());
        QCOMPARE(w.windowTitle(), QStringLiteral("更改密码"));
        QCOMPARE(w.lbHint->text(), QStringLiteral("用户的初始密码为 111222"));
        w.show();
        QSignalSpy accepted(&w, &QDialog::accepted);
        // The quote checks that such a password is stored and found again unchanged.
        QTest::keyClicks(w.ps1, QStringLiteral("n3w'Pass"));
        QTest::keyClicks(w.ps2, QStringLiteral("n3w'Pass"));
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("   您的密码已经成功修改!   ")});
        QCOMPARE(accepted.size(), 1);
        const auto user = UserAccounts::authenticate(env.db, QStringLiteral("前台"), QStringLiteral("n3w'Pass"), {});
        QVERIFY(user);
        QCOMPARE(user->id, QString::number(id));
        // The old password must stop working; accepting the new one alone would not show that it
        // was replaced.
        QVERIFY(!UserAccounts::authenticate(env.db, QStringLiteral("前台"), QStringLiteral("580917"), {}));
        // The administrator's password is untouched.
        QVERIFY(UserAccounts::authenticate(env.db, QStringLiteral("管理员"), QStringLiteral("580917"), {}));
    }

    // A password as long as the setting asks is taken; the length counts
    // characters, not bytes.
    void passwordOfTheLeastLengthIsTaken_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("minLength");
        QTest::newRow("six letters") << "abc456" << "";
        // Exactly at the default minimum. Together with the refused row of five Chinese characters
        // this pins the limit between five and six.
        QTest::newRow("six Chinese characters") << "我的新的密码" << "";
        QTest::newRow("three, three configured") << "a1b" << "3";
    }
    void passwordOfTheLeastLengthIsTaken()
    {
        QFETCH(QString, password);
        QFETCH(QString, minLength);
        TestEnv env;
        if (!minLength.isEmpty())
            env.context().setSetting(QStringLiteral("login"), QStringLiteral("minpasslen"), minLength);
        TfmUpdatePass w(env.context());
        w.show();
        WindowDriver::typeText(w.ps1, password);
        WindowDriver::typeText(w.ps2, password);
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("   您的密码已经成功修改!   ")});
        // TestEnv's login is still in force here, so it is the administrator's password that was
        // changed.
        QVERIFY(UserAccounts::authenticate(env.db, QStringLiteral("管理员"), password, QStringLiteral("580917")));
    }

    // The administrator of a new installation has the initial password shown
    // on this window: at his first login with it he chooses his own, which may
    // not be the initial one again; after that he is not asked. A password
    // shorter than a later minimum still lets its owner in.
    void administratorChoosesHisOwnPassword()
    {
        TestEnv env;
        env.context().login = LoginContext{};
        TfmLogin login(env.context());
        login.show();
        QCOMPARE(login.Uname->currentText(), QStringLiteral("管理员"));
        QTest::keyClicks(login.pass, QStringLiteral("580917"));
        // Has to be arranged before login.confirm(), which does not return until the password
        // window it opens is closed. The callback fills that window while it is open.
        whenModal<TfmUpdatePass>([](TfmUpdatePass *p) {
            p->ps1->setText(QStringLiteral("580917"));
            p->ps2->setText(QStringLiteral("580917"));
            p->confirm();
            // The refusal keeps the window open, so the second pair can be entered in the same
            // one; accepting it closes the window and lets the login go on.
            QVERIFY(p->isVisible());
            p->ps1->setText(QStringLiteral("chief1"));
            p->ps2->setText(QStringLiteral("chief1"));
            p->confirm();
        });
        login.confirm();
        // The order tells the course: the login asks for a new password, the initial one is
        // refused, then the change succeeds.
        QCOMPARE(env.prompter.texts_(), (QStringList{TfmLogin::kChoosePassword,
                                                     QStringLiteral("   不能使用初始密码,请设置您自己的密码!   "),
                                                     QStringLiteral("   您的密码已经成功修改!   ")}));
        QVERIFY(env.context().login.LoggedIn);
        QVERIFY(!UserAccounts::authenticate(env.db, QStringLiteral("管理员"), QStringLiteral("580917"), QStringLiteral("580917")));

        // The next login: no question, even after the minimum went up.
        env.context().setSetting(QStringLiteral("login"), QStringLiteral("minpasslen"), QStringLiteral("10"));
        env.context().login = LoginContext{};
        env.prompter.clear();
        TfmLogin again(env.context());
        again.show();
        QTest::keyClicks(again.pass, QStringLiteral("chief1"));
        again.confirm();
        // An empty log shows that neither the request for a new password nor a refusal appeared.
        // No whenModal is set up this time, as no password window is expected.
        QVERIFY(env.prompter.log.isEmpty());
        QVERIFY(env.context().login.LoggedIn);
        QCOMPARE(again.result(), int(QDialog::Accepted));
    }
};

CLINIC_TEST(LoginWindowTest)
#include "LoginWindowTest.moc"
