#include "support/TestMain.h"
#include "support/TestEnv.h"

#include "users/Authority.h"

#include <QTest>

class AuthorityTest : public QObject {
    Q_OBJECT
private slots:
    void administratorHoldsEverythingWithoutRows()
    {
        TestEnv env;
        const ModuleRights r = CheckModuleAuthority(env.context(), QStringLiteral("收费管理"));
        QVERIFY(r.CanRun && r.CanAppend && r.CanEdit && r.CanDelete && r.CanPrint);
        QCOMPARE(MainMenuPass(env.context(), {QStringLiteral("收费管理"), QStringLiteral("权限设置")}), (QList<bool>{true, true}));
        QVERIFY(env.prompter.log.isEmpty());
        // The named check looks the administrator up like anybody else.
        QVERIFY(!NamedCheck(env.context(), QStringLiteral("预约中心")));
        QCOMPARE(env.prompter.last(), QStringLiteral("您没有运行该模块的权限,请联系管理员!"));
    }

    void userRightsActOnFlags()
    {
        TestEnv env;
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("收费项目"), "True|False|True|False|True|False|False"},
                                                 {QStringLiteral("收费管理"), "False|True|True|True|True|True|True"}});
        const ModuleRights r = CheckModuleAuthority(env.context(), QStringLiteral("收费项目"));
        QVERIFY(r.CanRun && !r.CanAppend && r.CanEdit && !r.CanDelete && r.CanPrint);
        QVERIFY(env.prompter.log.isEmpty());

        const ModuleRights refused = CheckModuleAuthority(env.context(), QStringLiteral("收费管理"));
        QVERIFY(!refused.CanRun);
        QCOMPARE(env.prompter.last(), kNoRunRightMessage);
        QCOMPARE(env.prompter.log.last().title, QStringLiteral("信息提示"));

        // A name without a PROGRAM row is program 0: refused.
        env.prompter.clear();
        QVERIFY(!CheckModuleAuthority(env.context(), QStringLiteral("不存在的窗口")).CanRun);
        QCOMPARE(env.prompter.log.size(), 1);

        QCOMPARE(MainMenuPass(env.context(), {QStringLiteral("收费项目"), QStringLiteral("收费管理"), QStringLiteral("预约统计")}),
                 (QList<bool>{true, false, false}));
    }

    void menuCaptionCutAtParenthesis()
    {
        QCOMPARE(MenuProgramName(QStringLiteral("收费管理(&C)")), QStringLiteral("收费管理"));
        QCOMPARE(MenuProgramName(QStringLiteral("医生信息")), QStringLiteral("医生信息"));
    }
};

CLINIC_TEST(AuthorityTest)
#include "AuthorityTest.moc"
