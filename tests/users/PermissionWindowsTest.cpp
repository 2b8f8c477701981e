/*
 * Drives the two permission windows against a seeded database and checks both the USERAUTHORITY
 * rows they write and the messages they raise. Each test builds its own TestEnv, seeds it, opens a
 * window and acts through mouse events, emitted signals or direct calls to the window's handlers.
 * Answers to dialogs are queued in env.prompter before the call that asks for them, and its log
 * grows until the test clears it. A group's rights are stored under a pseudo user ID, here 7777777
 * for group 7, while its members have rows of their own.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"

#include "access/Rights.h"
#include "users/Permissions.h"
#include "users/TfmAuthorUser.h"
#include "users/TfmPermissions.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using Rights::Five;

// The two permission windows: 权限管理 and 权限设置.
class PermissionWindowsTest : public QObject {
    Q_OBJECT

    struct Clinic {
        // Row IDs from three tables: member and loner from USER_INFO, charging and empty from
        // pro_group, items and bills from PROGRAM.
        qint64 member = 0, loner = 0, charging = 0, empty = 0, items = 0, bills = 0;
    };
    // Group 7 with one member, a user without group, a program group of two
    // programs and one without programs.
    static Clinic seed(TestEnv &env)
    {
        Clinic c;
        // The ID is set by hand because the tests rely on it: group 7 must map to the pseudo ID
        // 7777777.
        env.db.exec(QStringLiteral("INSERT INTO user_group (ID, user_groupName) VALUES (?, ?)"), {7, QStringLiteral("护士组")});
        c.member = env.db.insertRow(QStringLiteral("USER_INFO"), {{QStringLiteral("USERNAME"), QStringLiteral("护士")},
                                                                  {QStringLiteral("GroupID"), 7}});
        c.loner = env.db.insertRow(QStringLiteral("USER_INFO"), {{QStringLiteral("USERNAME"), QStringLiteral("前台")}});
        c.charging = env.db.insertRow(QStringLiteral("pro_group"), {{QStringLiteral("prp_groupName"), QStringLiteral("收费")}});
        c.empty = env.db.insertRow(QStringLiteral("pro_group"), {{QStringLiteral("prp_groupName"), QStringLiteral("空组")}});
        c.items = GetProgramID(env.db, QStringLiteral("收费项目")).toLongLong();
        c.bills = GetProgramID(env.db, QStringLiteral("简明收费")).toLongLong();
        // Just these two programs get a group, so every other program stays out of the program
        // tree.
        env.db.exec(QStringLiteral("UPDATE PROGRAM SET pro_uid = ? WHERE ID IN (?, ?)"), {c.charging, c.items, c.bills});
        return c;
    }
    static std::unique_ptr<TfmPermissions> open(TestEnv &env)
    {
        // The window has no Qt parent, so the returned unique_ptr is its owner. Callers declare it
        // after env, which destroys the window before the context it was created with.
        auto *w = TfmBase::create<TfmPermissions>(env.context(), nullptr);
        if (w)
            w->show();
        return std::unique_ptr<TfmPermissions>(w);
    }
    // The subject is either a real user ID or a group's pseudo ID; both share the USERID column.
    static qint64 rows(TestEnv &env, qint64 subject)
    {
        return env.db.scalar(QStringLiteral("SELECT count(*) FROM USERAUTHORITY WHERE USERID = ?"), {subject}).toLongLong();
    }
    // A bulk grant leaves one row per program, so this is the row count expected after one.
    static qint64 programs(TestEnv &env) { return env.db.scalar(QStringLiteral("SELECT count(*) FROM PROGRAM")).toLongLong(); }
    static QStringList panelNames(TfmPermissions *w)
    {
        QStringList out;
        for (const auto &p : w->rowPanels())
            out << p.name->text();
        return out;
    }
    // Sends a real press and release, so the tree's own signals fire as they would for a user. The
    // events go to the viewport because visualItemRect gives viewport coordinates.
    static void pressOn(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }

private slots:
    void treesAndBulkCommandsOnAGroup()
    {
        TestEnv env;
        const Clinic c = seed(env);
        auto w = open(env);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("权限管理"));
        QCOMPARE(w->rtvUserGroup->topLevelItemCount(), 1);        // the loner is in no branch
        QVERIFY(!w->userNode(QStringLiteral("前台")));
        QVERIFY(w->programNode(QStringLiteral("收费项目")));
        QVERIFY(!w->programNode(QStringLiteral("医生信息")));     // ungrouped

        // The pop-up commands need a node.
        w->grantAllClicked(true);
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("请先最左侧选择用户!")});
        env.prompter.clear();
        // Choosing a program without a user gives the same message, since a rights row belongs to
        // a user or group.
        w->pressProgramNode(w->programNode(QStringLiteral("收费")));
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("请先最左侧选择用户!")});

        env.prompter.clear();
        w->pressUserNode(w->userNode(QStringLiteral("护士组")));
        // The group has no rights rows yet, so there is nothing to list.
        QCOMPARE(w->rowPanels().size(), 0);
        w->grantAllClicked(true);
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("权限操作成功!")});
        QCOMPARE(rows(env, 7777777), programs(env));
        QCOMPARE(rows(env, c.member), 0);
        QCOMPARE(w->rowPanels().size(), programs(env)); // reopened with its statement
        w->grantRightClicked(Rights::Delete, false);
        // Five is ordered run, append, edit, delete, print. All were granted above, so withdrawing
        // delete turns just the fourth value false.
        QCOMPARE(Permissions::rightsOf(env.db, 7777777, c.items), (Five{true, true, true, false, true}));

        // A program group shows its programs; an empty one shows nothing, without an error.
        env.prompter.clear();
        w->pressProgramNode(w->programNode(QStringLiteral("收费")));
        QCOMPARE(panelNames(w.get()), (QStringList{QStringLiteral("收费项目"), QStringLiteral("简明收费")}));
        w->pressProgramNode(w->programNode(QStringLiteral("空组")));
        QCOMPARE(w->rowPanels().size(), 0);
        w->pressProgramNode(w->programNode(QStringLiteral("简明收费")));
        QCOMPARE(panelNames(w.get()), QStringList{QStringLiteral("简明收费")});
        QVERIFY(env.prompter.log.isEmpty());
    }

    void inheritCopiesTheGroupOntoTheMember()
    {
        TestEnv env;
        const Clinic c = seed(env);
        Permissions::grantAll(env.db, 7777777, true, 1);
        // Withdrawing one right gives the group a pattern that a plain grant of everything could
        // not produce, so the check on the member proves a copy.
        Permissions::grantRight(env.db, 7777777, Rights::Print, false, 1);
        auto w = open(env);
        w->pressUserNode(w->userNode(QStringLiteral("护士组")));
        // A group node is a top-level node with no group above it to inherit from, so the command
        // stops with a message.
        w->inheritClicked();
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("顶级分类无需进行此操作!")});

        env.prompter.clear();
        w->pressUserNode(w->userNode(QStringLiteral("护士")));
        // No button is queued, so the scripted prompter answers Cancel and nothing may be written.
        w->inheritClicked(); // Cancel
        QCOMPARE(rows(env, c.member), 0);
        env.prompter.buttons << PromptButton::Ok;
        w->inheritClicked();
        // The log was not cleared after the cancelled call, so the question appears twice: once
        // refused, once confirmed.
        QCOMPARE(env.prompter.texts_(), (QStringList{QStringLiteral("继承权限是用组的权限设置来替代用户现有的权限,您确定吗?"),
                                                     QStringLiteral("继承权限是用组的权限设置来替代用户现有的权限,您确定吗?"),
                                                     QStringLiteral("权限继承操作成功!")}));
        QCOMPARE(rows(env, c.member), programs(env));
        QCOMPARE(Permissions::rightsOf(env.db, c.member, c.items), (Five{true, true, true, true, false}));
        QCOMPARE(w->rowPanels().size(), programs(env));
    }

    void checkBoxChangesAreStoredWhenTheSelectionMovesOrTheWindowCloses()
    {
        TestEnv env;
        const Clinic c = seed(env);
        Permissions::grantAll(env.db, c.member, true, 1);
        auto w = open(env);
        // Real presses are used here because leaving a changed row is what triggers the storing.
        pressOn(w->rtvUserGroup, w->userNode(QStringLiteral("护士")));
        pressOn(w->rtvProGroup, w->programNode(QStringLiteral("收费")));
        QCOMPARE(panelNames(w.get()), (QStringList{QStringLiteral("收费项目"), QStringLiteral("简明收费")}));
        QCOMPARE(w->rowPanels()[0].checks[0]->text(), QStringLiteral("查看"));
        QVERIFY(w->rowPanels()[0].checks[0]->isChecked());

        // 查看 of the first row: not yet stored.
        QTest::mouseClick(w->rowPanels()[0].checks[0], Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(Permissions::rightsOf(env.db, c.member, c.items).run);
        // Moving to the second row stores it.
        QTest::mouseClick(w->rowPanels()[1].checks[3], Qt::LeftButton, {}, QPoint(5, 8));
        QCOMPARE(Permissions::rightsOf(env.db, c.member, c.items), (Five{false, true, true, true, true}));
        // The click on the second row's delete box is itself still pending, so the database still
        // grants it.
        QVERIFY(Permissions::rightsOf(env.db, c.member, c.bills).del);
        // A press on a tree stores the second.
        pressOn(w->rtvUserGroup, w->userNode(QStringLiteral("护士")));
        QCOMPARE(Permissions::rightsOf(env.db, c.member, c.bills), (Five{true, true, true, false, true}));

        // 全清 and 全选 store their row at once.
        pressOn(w->rtvProGroup, w->programNode(QStringLiteral("收费")));
        // The label's link signal is emitted directly, which avoids having to hit the link text
        // with the mouse.
        emit w->rowPanels()[1].clearAll->linkActivated(QStringLiteral("#"));
        QCOMPARE(Permissions::rightsOf(env.db, c.member, c.bills), Five{});
        QVERIFY(!w->rowPanels()[1].checks[4]->isChecked());
        emit w->rowPanels()[0].selectAll->linkActivated(QStringLiteral("#"));
        QCOMPARE(Permissions::rightsOf(env.db, c.member, c.items), (Five{true, true, true, true, true}));
        // Working on the first row must not write the second one back with older values.
        QCOMPARE(Permissions::rightsOf(env.db, c.member, c.bills), Five{});

        // A change still open when the window closes is stored, without a question.
        QTest::mouseClick(w->rowPanels()[0].checks[1], Qt::LeftButton, {}, QPoint(5, 8));
        // Closing by reject keeps the change: append, the second box, goes from true to false in
        // the stored row.
        w->reject();
        QCOMPARE(Permissions::rightsOf(env.db, c.member, c.items), (Five{true, false, true, true, true}));
        QVERIFY(env.prompter.log.isEmpty());
    }

    void batchButtonsNeedARowForTheSelectedProgram()
    {
        TestEnv env;
        const Clinic c = seed(env);
        // Creates a single row with every right refused, for 收费项目 only. This gives the test one
        // program with a row and one without.
        Permissions::grantOnce(env.db, c.loner, {c.items}, false, 1);
        auto w = std::unique_ptr<TfmAuthorUser>(TfmBase::create<TfmAuthorUser>(env.context(), nullptr));
        QVERIFY(w);
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("权限设置"));
        QCOMPARE(w->lbUsers->currentRow(), 0);
        // The loner was the last user inserted and stands at the end of the list.
        w->lbUsers->setCurrentRow(w->lbUsers->count() - 1);
        QCOMPARE(w->userId(), c.loner);
        QVERIFY(w->qyProgram->locate(QStringLiteral("ID"), c.bills));
        QVERIFY(!w->cbRun->isEnabled()); // no row: nothing to tick
        QVERIFY(w->lbNoRow->isVisibleTo(w.get()));

        // Cancelled or empty input: nothing at all.
        w->batchClicked(Rights::Run);
        env.prompter.texts << QString();
        // The call before this one had no answer queued and counts as cancelled; this one gets an
        // empty text. Both must end the command.
        w->batchClicked(Rights::Run);
        // Only messages are counted, because the input prompts themselves are logged too.
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::Message), 0);

        // A row for another program only: nothing changes, and no success is claimed.
        env.prompter.clear();
        env.prompter.texts << QStringLiteral("Y");
        QTest::mouseClick(w->btnRun, Qt::LeftButton);
        QCOMPARE(env.prompter.texts_(), (QStringList{QStringLiteral("请输入【Y表是N表否】Y/N"),
                                                     QStringLiteral("该用户目前对该模块没有任何权限,\n建议先点击一次赋权!")}));
        QCOMPARE(env.prompter.log.first().title, QStringLiteral("请输入Y/N"));
        QCOMPARE(rows(env, c.loner), 1);
        QVERIFY(!Permissions::rightsOf(env.db, c.loner, c.items).run);

        // On the program he has a row for: his rows change, no row is made.
        env.prompter.clear();
        QVERIFY(w->qyProgram->locate(QStringLiteral("ID"), c.items));
        // A lower-case y is accepted as yes.
        env.prompter.texts << QStringLiteral("y");
        QTest::mouseClick(w->btnReport, Qt::LeftButton);
        QCOMPARE(env.prompter.last(), QStringLiteral("修改权限操作成功!"));
        // The row was all false, so only the last value, print, may change.
        QCOMPARE(Permissions::rightsOf(env.db, c.loner, c.items), (Five{false, false, false, false, true}));
        QVERIFY(w->cbReport->isChecked());
        QCOMPARE(rows(env, c.loner), 1);

        // One-time grant: the question, then every program.
        env.prompter.clear();
        w->grantOnceClicked(); // Cancel
        QCOMPARE(rows(env, c.loner), 1);
        env.prompter.buttons << PromptButton::Ok;
        env.prompter.texts << QStringLiteral("Y");
        w->grantOnceClicked();
        // The log still holds the question cancelled above as entry 0, so entry 1 is the confirmed
        // one.
        QCOMPARE(env.prompter.log[1].text,
                 QStringLiteral("此次操作会将该用户对应的所有模块赋\n予指定的权限,先前所拥有的权限将会被覆盖,\n您确定要这样做吗?"));
        QCOMPARE(env.prompter.log[1].title, QStringLiteral("操作提示"));
        QCOMPARE(rows(env, c.loner), programs(env));
        // 简明收费 had no row before the grant. All seven elements read True, including the two that
        // Five leaves out.
        QCOMPARE(GetUserRights(env.db, QString::number(c.bills), QString::number(c.loner)),
                 QStringLiteral("True|True|True|True|True|True|True"));
    }
};

CLINIC_TEST(PermissionWindowsTest)
#include "PermissionWindowsTest.moc"
