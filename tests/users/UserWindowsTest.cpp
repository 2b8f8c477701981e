/*
 * Drives the real user and group windows against a test database and checks both what they say and
 * what they store. The windows ask and report through the scripted prompter of TestEnv: a test
 * queues the answers first, calls the window, then compares the log, which it clears between steps
 * so that old messages do not count. Changes are mostly confirmed by a separate query, not by the
 * window's own fields. Dialogs that block are handled by registering a whenModal callback before
 * the call that opens them. The two login tests replace the context's login with an empty one,
 * because the same context served the administrator until then.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"

#include "access/Authority.h"
#include "app/Commands.h"
#include "catalogues/TfmYSinfo.h"
#include "users/GroupTree.h"
#include "users/TfmAuthorUser.h"
#include "users/TfmLogin.h"
#include "users/TfmProGroup.h"
#include "users/TfmProToProGroup.h"
#include "users/TfmUpdatePass.h"
#include "users/TfmUserGroup.h"
#include "users/TfmUserMange.h"
#include "users/TfmUserMangeEdit.h"
#include "users/TfmUserToGroup.h"
#include "users/UserAccounts.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

using namespace WindowDriver;

// The users' list and editor, the group windows, the drag-and-drop assignment
// windows, and a user made here logging in through the real windows.
class UserWindowsTest : public QObject {
    Q_OBJECT

    template <class W>
    static std::unique_ptr<W> open(TestEnv &env)
    {
        // create gives null when the user may not run the window, so the pointer is tested before
        // use and callers check the result.
        W *w = TfmBase::create<W>(env.context(), nullptr);
        if (w) {
            // The unique_ptr owns the window. With delete-on-close left on, a close would free it
            // and the pointer would then free it again.
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->show();
        }
        return std::unique_ptr<W>(w);
    }
    static std::unique_ptr<TfmUserMangeEdit> editor(TestEnv &env, const QString &mode)
    {
        // The mode joins action, table and record id with dashes, such as "Edit-USER_INFO-7"; a
        // new record has "none" in place of the id.
        auto *w = TfmDataEdit::CreateWithMode<TfmUserMangeEdit>(env.context(), nullptr, mode);
        if (w)
            showActive(w);
        return std::unique_ptr<TfmUserMangeEdit>(w);
    }
    // Writes the row directly, past the editor's checks. No password is given, and without a group
    // the user gets GroupID 0.
    static qint64 addUser(TestEnv &env, const QString &name, qint64 group = 0)
    {
        return env.db.insertRow(QStringLiteral("USER_INFO"), {{QStringLiteral("USERNAME"), name}, {QStringLiteral("GroupID"), group}});
    }
    static qint64 userCount(TestEnv &env, const QString &name)
    {
        return env.db.scalar(QStringLiteral("SELECT count(*) FROM USER_INFO WHERE USERNAME = ?"), {name}).toLongLong();
    }
    // Null when the tree has no node of that name, which the tests also use to show that something
    // is absent.
    static QTreeWidgetItem *node(QTreeWidget *tree, const QString &name) { return GroupTree::find(tree, name); }
    // Drops the grid row of record onto the tree at pos, as the mouse does.
    static void drop(GroupAssignWindow *w, int record, const QPoint &pos, QMimeData *data = nullptr)
    {
        // Takes ownership of data if given, and record is then ignored; otherwise the window
        // builds the drag for that row. The events only hold a bare pointer, so the mime data has
        // to live until both have been sent.
        std::unique_ptr<QMimeData> mime(data ? data : w->dragData(record));
        QWidget *vp = w->rtvGroup->viewport();
        // Item views receive drag events on their viewport, so pos is in viewport coordinates. The
        // enter event comes first, as in a real drag.
        QDragEnterEvent enter(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &enter);
        // A failed QVERIFY leaves only this helper: the drop is then not sent, but the calling
        // test runs on.
        QVERIFY(enter.isAccepted()); // dropping always looks possible
        QDropEvent dropEvent(QPointF(pos), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &dropEvent);
    }
    // Worked out anew for each drop, because a drop rebuilds the tree and moves its nodes. The
    // node has to be showing: one inside a collapsed group has no rectangle to aim at.
    static QPoint at(GroupAssignWindow *w, const QString &name)
    {
        return w->rtvGroup->visualItemRect(node(w->rtvGroup, name)).center();
    }

private slots:
    void administratorIsNeverDeletedNorRenamed()
    {
        TestEnv env;
        // TestEnv starts with the administrator logged in, so the current user is also the row
        // under test.
        const qint64 admin = env.context().login.CurrentUserID.toLongLong();
        auto list = open<TfmUserMange>(env);
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("用户管理"));
        // The delete action works on the current record, so the list must stand on the
        // administrator first.
        QVERIFY(list->ADOQueryMaster->locate(QStringLiteral("ID"), admin));
        list->nDel->trigger();
        // Said at once, without the deletion question.
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("管理员不能被删除!")});
        QCOMPARE(env.prompter.log.first().title, QStringLiteral("信息提示"));
        QCOMPARE(userCount(env, QStringLiteral("管理员")), 1);

        env.prompter.clear();
        auto w = editor(env, QStringLiteral("Browse-USER_INFO-%1").arg(admin));
        // The editor has its own way to delete, and it must refuse just as the list does.
        QVERIFY(!w->deleteUser());
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("管理员不能被删除!")});
        QCOMPARE(userCount(env, QStringLiteral("管理员")), 1);

        // His name stays: the box is read-only, and a rename is refused anyway.
        env.prompter.clear();
        w = editor(env, QStringLiteral("Edit-USER_INFO-%1").arg(admin));
        QVERIFY(w->edtName->isReadOnly());
        // Writes to the record set directly, past the read-only box, so that the check in
        // saveClicked is what stops the rename.
        w->ADOQueryMaster->setValue(QStringLiteral("USERNAME"), QStringLiteral("老板"));
        QVERIFY(!w->saveClicked());
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("管理员不能更名!")});
        QCOMPARE(userCount(env, QStringLiteral("管理员")), 1);
    }

    void namesAreUniqueAndAnOrdinaryUserIsDeleted()
    {
        TestEnv env;
        // Kept for later: the same user is the target of the refused rename and then of the
        // deletion.
        const qint64 nurse = addUser(env, QStringLiteral("护士"));
        auto w = editor(env, QStringLiteral("Add-USER_INFO-none"));
        QVERIFY(w);
        w->edtName->setFocus();
        // The blanks around the name must not make it count as different: trimmed, it equals the
        // name already stored.
        typeText(w->edtName, QStringLiteral("  护士 "));
        QVERIFY(!w->saveClicked());
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("您输入的用户名已经存在!")});
        QCOMPARE(env.prompter.log.first().kind, ScriptedPrompter::Kind::Message);
        // The record stays open after the refusal, so the name can be corrected without typing the
        // rest again.
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Insert);

        // Nobody else may take the administrator's name either.
        w->edtName->clear();
        typeText(w->edtName, QStringLiteral("管理员"));
        QVERIFY(!w->saveClicked());
        w->edtName->clear();
        typeText(w->edtName, QStringLiteral(" 前台 "));
        typeText(w->edtPhone, QStringLiteral("0571-1234"));
        env.prompter.clear();
        QVERIFY(w->saveClicked());
        QCOMPARE(userCount(env, QStringLiteral("前台")), 1); // stored without the blanks
        // Read from the table, because NULL in SPASSWORD is what makes the initial password valid
        // for this user at the first login.
        QSqlQuery q = env.db.query(QStringLiteral("SELECT SPASSWORD, PHONE FROM USER_INFO WHERE USERNAME = ?"), {QStringLiteral("前台")});
        QVERIFY(q.next());
        QVERIFY(q.value(0).isNull()); // no hash until he sets a password
        QCOMPARE(q.value(1).toString(), QStringLiteral("0571-1234"));

        // Renaming onto another user's name is refused.
        w = editor(env, QStringLiteral("Edit-USER_INFO-%1").arg(nurse));
        // The name belongs to the user saved just above, so the check has to cover edited records
        // as well as new ones.
        w->ADOQueryMaster->setValue(QStringLiteral("USERNAME"), QStringLiteral("前台"));
        QVERIFY(!w->saveClicked());
        QCOMPARE(env.prompter.last(), QStringLiteral("您输入的用户名已经存在!"));
        // Drops the refused rename, so that the deletion starts from an unchanged record.
        w->cancelClicked();

        env.prompter.clear();
        // The prompter takes its answers from this list, so they are queued before the call that
        // asks.
        env.prompter.buttons << PromptButton::Ok << PromptButton::Ok;
        QVERIFY(w->deleteUser());
        QCOMPARE(env.prompter.last(), QStringLiteral("         数据已经成功删除!         "));
        QCOMPARE(userCount(env, QStringLiteral("护士")), 0);
    }

    void pictureIsCropped()
    {
        TestEnv env;
        auto w = editor(env, QStringLiteral("Add-USER_INFO-none"));
        // Larger than the selection in both directions, so an uncropped picture could not pass the
        // size checks.
        QImage img(200, 100, QImage::Format_RGB32);
        img.fill(Qt::white);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        w->DBImageEx1->changeImageData(bytes);
        w->startCrop();
        // The selection counts in picture pixels, however large the picture is drawn: 50 by 40
        // selected gives a picture of 50 by 40.
        w->setCropSelection(QRect(10, 20, 50, 40));
        QVERIFY(w->applyCrop());
        QCOMPARE(w->DBImageEx1->image().size(), QSize(50, 40));
        typeText(w->edtName, QStringLiteral("前台"));
        QVERIFY(w->saveClicked());
        // Loaded back from the database to show that saving takes the cropped picture and not the
        // one first put in.
        QImage stored;
        QVERIFY(stored.loadFromData(env.db.scalar(QStringLiteral("SELECT PHOTO FROM USER_INFO WHERE USERNAME = ?"),
                                                  {QStringLiteral("前台")})
                                        .toByteArray()));
        QCOMPARE(stored.size(), QSize(50, 40));
    }

    void groupLimitAndNames()
    {
        TestEnv env;
        // Eight groups leave room for exactly one more, so one window can show both sides of the
        // limit.
        for (int i = 1; i <= 8; ++i)
            env.db.insertRow(QStringLiteral("user_group"), {{QStringLiteral("user_groupName"), QStringLiteral("组%1").arg(i)}});
        auto w = open<TfmUserGroup>(env);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("用户组信息"));
        // A new group named like an existing one is refused and stays open.
        QVERIFY(w->addClicked());
        QCOMPARE(w->rlDataCaption->text(), QStringLiteral("用户组信息编辑"));
        // Nothing has been typed yet, so the first refusal is for the empty name and the second
        // for the duplicate. Both leave the same new record open.
        QVERIFY(!w->saveClicked());
        QCOMPARE(env.prompter.last(), QStringLiteral("用户组名不能为空!"));
        typeText(w->edtName, QStringLiteral("组3"));
        QVERIFY(!w->saveClicked());
        QCOMPARE(env.prompter.last(), QStringLiteral("用户组名已经存在,请更名或添加其他符号以示区别!"));
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Insert);
        // With eight, a ninth is accepted.
        w->edtName->clear();
        typeText(w->edtName, QStringLiteral("前台组"));
        QVERIFY(w->saveClicked());
        // With nine, the tenth is refused before a row is made.
        env.prompter.clear();
        // The limit is checked when adding starts, not when saving. Nine groups are the most there
        // can be, in line with the message that asks for fewer than ten.
        QVERIFY(!w->addClicked());
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("软件限定用户分组只能在10个记录以下!")});
        QCOMPARE(env.prompter.log.first().title, QStringLiteral("信息提示"));
        // Still browsing: no empty record was begun that would have to be cancelled.
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Browse);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM user_group")).toLongLong(), 9);
    }

    // Differs from the user groups, where a refused name leaves the new record open for
    // correction: here the record is given up.
    void programGroupDuplicateIsDropped()
    {
        TestEnv env;
        env.db.insertRow(QStringLiteral("pro_group"), {{QStringLiteral("prp_groupName"), QStringLiteral("收费")}});
        auto w = open<TfmProGroup>(env);
        QVERIFY(w->addClicked());
        typeText(w->edtName, QStringLiteral("收费"));
        QVERIFY(!w->saveClicked());
        QCOMPARE(env.prompter.last(), QStringLiteral("程序组名已经存在,请更名或添加其他符号以示区别!"));
        // Waits with the event loop running, since the record may be dropped only after
        // saveClicked has returned.
        QTRY_COMPARE(w->ADOQueryMaster->state(), RecordSet::State::Browse);
        // Only the group inserted at the start is left; the refused one must not linger as a row
        // in the grid.
        QCOMPARE(w->ADOQueryMaster->rowCount(), 1);
    }

    void dragAndDropPutsUsersIntoGroups()
    {
        TestEnv env;
        const qint64 g1 = env.db.insertRow(QStringLiteral("user_group"), {{QStringLiteral("user_groupName"), QStringLiteral("医生组")}});
        const qint64 g2 = env.db.insertRow(QStringLiteral("user_group"), {{QStringLiteral("user_groupName"), QStringLiteral("前台组")}});
        const qint64 doctor = addUser(env, QStringLiteral("李医生"), g1);
        const qint64 clerk = addUser(env, QStringLiteral("前台"));
        addUser(env, QStringLiteral("孤儿"), 99); // names no group: in the grid, in no branch
        auto w = open<TfmUserToGroup>(env);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("用户归群操作"));
        QCOMPARE(w->lbHint->text(), QStringLiteral("  从右边表格往左树里拖拽!"));
        // Only groups stand at the top level. Users without a valid group get no branch of their
        // own.
        QCOMPARE(w->rtvGroup->topLevelItemCount(), 2);
        QVERIFY(node(w->rtvGroup, QStringLiteral("李医生")));
        QVERIFY(!node(w->rtvGroup, QStringLiteral("孤儿")));
        // The three users added here and the administrator: the grid lists everybody, in a group
        // or not.
        QCOMPARE(w->qyMembers->rowCount(), 4);
        // Asks the database each time, so a tree that merely looks right does not pass.
        auto groupOf = [&](qint64 user) {
            return env.db.scalar(QStringLiteral("SELECT GroupID FROM USER_INFO WHERE ID = ?"), {user}).toLongLong();
        };
        // Used for two drops in a row, which relies on the grid keeping its row order when a user
        // changes groups.
        const int clerkRow = w->qyMembers->find(QStringLiteral("id"), clerk);

        // Onto a group node.
        drop(w.get(), clerkRow, at(w.get(), QStringLiteral("前台组")));
        // The drop is stored at once; there is no save step.
        QCOMPARE(groupOf(clerk), g2);
        QCOMPARE(node(w->rtvGroup, QStringLiteral("前台"))->parent()->text(0), QStringLiteral("前台组")); // rebuilt
        // Onto a member: his group.
        drop(w.get(), clerkRow, at(w.get(), QStringLiteral("李医生")));
        QCOMPARE(groupOf(clerk), g1);
        // Onto empty space: nothing changes.
        drop(w.get(), w->qyMembers->find(QStringLiteral("id"), doctor), QPoint(5, w->rtvGroup->viewport()->height() - 3));
        QCOMPARE(groupOf(doctor), g1);
        // Something dragged from elsewhere is not taken.
        auto *foreign = new QMimeData;
        // Has the right format and the id of a real user, yet was not made by dragData. Format and
        // id alone must not be enough to move somebody. The drop helper takes ownership of it.
        foreign->setData(GroupAssignWindow::kMimeType, QByteArray::number(doctor));
        drop(w.get(), 0, at(w.get(), QStringLiteral("前台组")), foreign);
        QCOMPARE(groupOf(doctor), g1);
        // None of the drops, refused ones included, asks or reports anything.
        QVERIFY(env.prompter.log.isEmpty());
    }

    // Same window base and same gesture as for users, but the target is the column pro_uid of
    // PROGRAM.
    void dragAndDropPutsProgramsIntoGroups()
    {
        TestEnv env;
        const qint64 g = env.db.insertRow(QStringLiteral("pro_group"), {{QStringLiteral("prp_groupName"), QStringLiteral("收费")}});
        auto w = open<TfmProToProGroup>(env);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("程序归组信息"));
        const int row = w->qyMembers->find(QStringLiteral("PROGRAM_NAME"), QStringLiteral("收费项目"));
        // find gives a negative row when nothing matches, and dragging such a row would test
        // nothing.
        QVERIFY(row >= 0);
        drop(w.get(), row, at(w.get(), QStringLiteral("收费")));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT pro_uid FROM PROGRAM WHERE PROGRAM_NAME = ?"), {QStringLiteral("收费项目")})
                     .toLongLong(),
                 g);
        QVERIFY(node(w->rtvGroup, QStringLiteral("收费项目")));
    }

    void windowsAreRefusedWithoutTheRunRight()
    {
        TestEnv env;
        // The fields are separated by bars and the first is the right to run. It is granted for
        // one window only, so the other three have no rights at all.
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("用户管理"), "True|False|False|False|False|False|False"}});
        QVERIFY(!TfmBase::create<TfmUserToGroup>(env.context(), nullptr));
        QVERIFY(!TfmBase::create<TfmUserGroup>(env.context(), nullptr));
        QVERIFY(!TfmBase::create<TfmAuthorUser>(env.context(), nullptr));
        // Exactly three messages: each refused window says so once, and create returns null
        // without showing it.
        QCOMPARE(env.prompter.texts_(), QStringList(3, QStringLiteral("您没有运行该模块的权限,请联系管理员!")));
        // Run alone: the list opens, but a reset is the administrator's.
        env.prompter.clear();
        auto list = open<TfmUserMange>(env);
        QVERIFY(list);
        QVERIFY(!list->btnResetPassword->isEnabled());
        // Called past the disabled button, because the check must also sit in the method itself.
        list->resetPassword();
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("只有管理员才能重置密码!")});
    }

    // The administrator makes a user and grants him one window; the user logs
    // in with the initial password, must choose his own, and is refused the
    // windows he has no run right for.
    void aNewUserLogsInAndIsRefusedWhatHeMayNotRun()
    {
        TestEnv env;
        // Fetched while the administrator is logged in and used near the end as the new user. The
        // right must therefore be checked when the opener runs, not when it is looked up.
        const Opener openUsers = Commands::standard().opener(QStringLiteral("用户管理"));
        QVERIFY(openUsers);
        QVERIFY(Commands::standard().has(QStringLiteral("程序数据")));
        QVERIFY(Commands::standard().has(QStringLiteral("权限设置")));

        // 用户管理 → 增加: the editor, modally.
        auto list = open<TfmUserMange>(env);
        // Has to be registered before addClicked, which does not return until the editor is
        // closed. The callback saves the user and then closes the dialog, or the test would hang
        // there.
        whenModal<TfmUserMangeEdit>([](TfmUserMangeEdit *e) {
            typeText(e->edtName, QStringLiteral("小王"));
            e->saveClicked();
            e->reject();
        });
        list->addClicked();
        // After the editor closes, the list must stand on the new record; the id is read from
        // there.
        QCOMPARE(list->ADOQueryMaster->value(QStringLiteral("USERNAME")).toString(), QStringLiteral("小王"));
        // Read before the list is destroyed. Later steps recognise the user by this id.
        const qint64 id = list->ADOQueryMaster->currentId();
        list.reset();

        // 权限设置: one-time grant of no, then the run right on 医生信息 only.
        auto rights = open<TfmAuthorUser>(env);
        QVERIFY(rights);
        // The new user is taken to be the last in the list; the comparison below confirms it
        // before any rights are changed.
        rights->lbUsers->setCurrentRow(rights->lbUsers->count() - 1);
        QCOMPARE(rights->userId(), id);
        // Both answers are queued first: the button for the confirmation and the text for what to
        // grant.
        env.prompter.buttons << PromptButton::Ok;
        env.prompter.texts << QStringLiteral("n");
        rights->grantOnceClicked();
        QCOMPARE(env.prompter.last(), QStringLiteral("           权限操作成功!           "));
        QVERIFY(rights->qyProgram->locate(QStringLiteral("PROGRAM_NAME"), QStringLiteral("医生信息")));
        QVERIFY(rights->cbRun->isEnabled());
        // Nothing has been changed yet, so there is nothing to save. The click below is what
        // enables the button.
        QVERIFY(!rights->btnSave->isEnabled());
        // A real click, so the window reacts as it would to the mouse. It aims at the left end,
        // where the indicator is, since the middle of a wide box can lie beyond its text.
        QTest::mouseClick(rights->cbRun, Qt::LeftButton, {}, QPoint(5, rights->cbRun->height() / 2));
        QVERIFY(rights->btnSave->isEnabled());
        QVERIFY(rights->saveSingle());
        rights.reset();

        // He logs in with the initial password and chooses his own.
        env.context().login = LoginContext{};
        env.prompter.clear();
        // Built after the login was emptied, so nothing of the administrator's session is left for
        // it to use.
        TfmLogin login(env.context());
        login.show();
        login.Uname->setCurrentText(QStringLiteral("小王"));
        QTest::keyClicks(login.pass, QStringLiteral("580917"));
        // Registered before login.confirm, which opens this dialog from within and waits for it.
        whenModal<TfmUpdatePass>([](TfmUpdatePass *p) {
            p->ps1->setText(QStringLiteral("wang-2024"));
            p->ps2->setText(QStringLiteral("wang-2024"));
            p->confirm();
        });
        login.confirm();
        // The order matters: first he is told why, then the change is confirmed. Two entries also
        // mean that nothing else was asked.
        QCOMPARE(env.prompter.texts_(), (QStringList{QStringLiteral("您的密码是初始密码,请先设置您自己的新密码!"),
                                                     QStringLiteral("   您的密码已经成功修改!   ")}));
        // Choosing the password completes the same login; he does not have to enter it a second
        // time.
        QVERIFY(env.context().login.LoggedIn);
        QCOMPARE(env.context().login.CurrentUserID, QString::number(id));
        // The initial password is passed as well, but with a hash stored it is the new password
        // that has to match.
        QVERIFY(UserAccounts::authenticate(env.db, QStringLiteral("小王"), QStringLiteral("wang-2024"), QStringLiteral("580917")));

        // 用户管理 through the menu's opener: refused; 医生信息 opens.
        env.prompter.clear();
        openUsers(env.context(), nullptr);
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("您没有运行该模块的权限,请联系管理员!")});
        env.prompter.clear();
        std::unique_ptr<TfmYSinfo> doctors(TfmBase::create<TfmYSinfo>(env.context(), nullptr));
        QVERIFY(doctors);
        // Only the run right was granted, so the window opens but offers no adding.
        QVERIFY(!doctors->CanAppend);
        QVERIFY(env.prompter.log.isEmpty());
    }

    void resetPasswordAsksForANewOneAtTheNextLogin()
    {
        TestEnv env;
        const qint64 id = addUser(env, QStringLiteral("前台"));
        // Gives him a password of his own, so that the reset has something to take away.
        QCOMPARE(UserAccounts::changePassword(env.db, QString::number(id), QStringLiteral("secret")),
                 UserAccounts::ChangeResult::Changed);
        auto list = open<TfmUserMange>(env);
        QVERIFY(list->btnResetPassword->isEnabled());
        // The reset applies to the current record of the list.
        QVERIFY(list->ADOQueryMaster->locate(QStringLiteral("ID"), id));
        env.prompter.buttons << PromptButton::Ok;
        list->resetPassword();
        QCOMPARE(env.prompter.last(), QStringLiteral("密码已恢复为初始密码 580917,该用户下次登录时须设置新密码。"));

        // Cancelling the new password keeps him out.
        env.context().login = LoginContext{};
        TfmLogin login(env.context());
        login.show();
        login.Uname->setCurrentText(QStringLiteral("前台"));
        login.pass->setText(QStringLiteral("580917"));
        // Stands for a user who closes the dialog without choosing a password.
        whenModal<TfmUpdatePass>([](TfmUpdatePass *p) { p->reject(); });
        login.confirm();
        // A correct initial password alone does not log him in. No name stays behind in the
        // context, and the login window remains open for another try.
        QVERIFY(!env.context().login.LoggedIn);
        QVERIFY(env.context().login.CurrentUserName.isEmpty());
        QVERIFY(login.isVisible());
        // The reset is lasting: the old password stays invalid even though no new one was chosen.
        QVERIFY(!UserAccounts::authenticate(env.db, QStringLiteral("前台"), QStringLiteral("secret"), QStringLiteral("580917")));
    }
};

CLINIC_TEST(UserWindowsTest)
#include "UserWindowsTest.moc"
