/*
 * Checks how module rights are decided for the administrator and for an ordinary user. TestEnv
 * starts with the administrator logged in, who passes without any rights rows; loginAsUser
 * switches to a user whose rights come from flag strings. CheckModuleAuthority returns the five
 * rights and reports a refused run through the prompter, whose log the tests read.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"

#include "access/Authority.h"

#include <QTest>

class AuthorityTest : public QObject {
    Q_OBJECT
private slots:
    void administratorHoldsEverythingWithoutRows()
    {
        TestEnv env;
        const Rights::Five r = CheckModuleAuthority(env.context(), QStringLiteral("收费管理"));
        QVERIFY(r.run && r.append && r.edit && r.del && r.print);
        QCOMPARE(MainMenuPass(env.context(), {QStringLiteral("收费管理"), QStringLiteral("权限设置")}), (QList<bool>{true, true}));
        QVERIFY(env.prompter.log.isEmpty());
        // The named check passes him too, without a row.
        QVERIFY(NamedCheck(env.context(), QStringLiteral("预约中心")));
        QVERIFY(env.prompter.log.isEmpty());
    }

    void userRightsActOnFlags()
    {
        TestEnv env;
        // The first five flags are run, append, edit, delete and print in that order, so the first
        // string gives run, edit and print only.
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("收费项目"), "True|False|True|False|True|False|False"},
                                                 {QStringLiteral("收费管理"), "False|True|True|True|True|True|True"}});
        const Rights::Five r = CheckModuleAuthority(env.context(), QStringLiteral("收费项目"));
        QVERIFY(r.run && !r.append && r.edit && !r.del && r.print);
        QVERIFY(env.prompter.log.isEmpty());

        const Rights::Five refused = CheckModuleAuthority(env.context(), QStringLiteral("收费管理"));
        // The first flag alone decides on running: it is False here and the module is refused
        // although the other six are True.
        QVERIFY(!refused.run);
        QCOMPARE(env.prompter.last(), kNoRunRightMessage);
        QCOMPARE(env.prompter.log.last().title, QStringLiteral("信息提示"));

        // A name without a PROGRAM row is program 0: refused.
        env.prompter.clear();
        QVERIFY(!CheckModuleAuthority(env.context(), QStringLiteral("不存在的窗口")).run);
        QCOMPARE(env.prompter.log.size(), 1);

        // The answers follow the order of the names asked; the third program has no rights row for
        // this user and is therefore false.
        QCOMPARE(MainMenuPass(env.context(), {QStringLiteral("收费项目"), QStringLiteral("收费管理"), QStringLiteral("预约统计")}),
                 (QList<bool>{true, false, false}));
    }

    void menuCaptionCutAtParenthesis()
    {
        // The bracketed shortcut belongs to the menu caption, not to the program name under which
        // rights are stored.
        QCOMPARE(MenuProgramName(QStringLiteral("收费管理(&C)")), QStringLiteral("收费管理"));
        QCOMPARE(MenuProgramName(QStringLiteral("医生信息")), QStringLiteral("医生信息"));
    }
};

CLINIC_TEST(AuthorityTest)
#include "AuthorityTest.moc"
