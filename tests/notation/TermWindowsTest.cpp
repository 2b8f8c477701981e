/*
 * Operates the term window and the phrase-set window through their buttons, actions and editors,
 * and checks the widgets and the database after a step. Rows are inserted before the window is
 * created, so the window starts with its tree filled. Answers to confirmation boxes are queued in
 * the scripted prompter ahead of the click that needs them, and its log is read afterwards. Steps
 * within a test build on one another, so row counts and the chosen category carry over and cannot
 * be reordered freely.
 */
#include "TermRows.h"
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"

#include "common/FloatingPanel.h"
#include "framework/GridView.h"
#include "framework/RecordSet.h"
#include "notation/TfmZySy.h"
#include "notation/TrmJB_typeNew.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using TermRows::cat;
using TermRows::jb;
using TermRows::term;

// The term window and the phrase-set window driven as a user would.
class TermWindowsTest : public QObject {
    Q_OBJECT

    static int count(TestEnv &env, const QString &sql, const QVariantList &values = {})
    {
        // Asks the database itself instead of the window, so a check sees what was stored and not
        // what is displayed.
        return env.db.scalar(sql, values).toInt();
    }

private slots:
    // Takes one window through listing, adding, editing and deleting terms, with the refusals in
    // between.
    void termWindowListsAndEditsTerms()
    {
        TestEnv env;
        const qint64 all = cat(env, QStringLiteral("全部"), 0);
        // A child whose parent row comes later in the rows still hangs under it.
        const qint64 early = cat(env, QStringLiteral("早建的子类"), 0);
        const qint64 body = cat(env, QStringLiteral("牙体"), all);
        // This category needs a lower id than its parent, so it is inserted at the top first and
        // moved once 牙体 has an id.
        env.db.exec(QStringLiteral("UPDATE Oral_Description_Type SET Shop_TypeParentID=? WHERE ID=?"), {body, early});
        const qint64 caries = cat(env, QStringLiteral("龋病"), body);
        const qint64 deep = cat(env, QStringLiteral("深龋"), caries);
        term(env, caries, QStringLiteral("龋病本身"));
        term(env, deep, QStringLiteral("深龋达牙本质"));
        term(env, early, QStringLiteral("早建术语"));

        // Declared after env, so the window is destroyed first, while the context it was created
        // with still exists.
        std::unique_ptr<TfmZySy> w(TfmBase::create<TfmZySy>(env.context(), nullptr));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("专业术语数据选择/维护"));
        QCOMPARE(w->nodeOf(early)->parent(), w->nodeOf(body));
        QVERIFY(w->tvType->topLevelItem(0)->isExpanded());

        // Nothing to add to before a category is chosen.
        QVERIFY(!w->btnAdd->isEnabled());

        w->selectCategory(w->nodeOf(body));
        // The pointer is used to the end of the test, after saves and a second selectCategory, so
        // the window has to keep this record set and refill it.
        RecordSet *rs = w->ADOQueryMaster;
        QCOMPARE(rs->rowCount(), 2); // 深龋 (leaf below 龋病) and 早建的子类, not 龋病 itself
        // A negative result from find means that no row has this text.
        QVERIFY(rs->find(QStringLiteral("type_Description"), QStringLiteral("龋病本身")) < 0);
        QCOMPARE(w->cxGrid->footerText(0), QStringLiteral("记录数: 2"));

        // Add: the term gets the chosen category; a duplicate is refused.
        QVERIFY(w->btnAdd->isEnabled() && !w->btnSave->isEnabled());
        // Adding reverses the buttons: save and cancel become available and add is blocked until
        // the record is saved or cancelled.
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        QVERIFY(w->btnSave->isEnabled() && w->btnCancel->isEnabled() && !w->btnAdd->isEnabled());
        // The new record takes the category chosen in the tree, and its id and name are shown
        // before a term is typed.
        QCOMPARE(w->edtTypeId->text(), QString::number(body));
        QCOMPARE(w->edtTypeName->text(), QStringLiteral("牙体"));
        WindowDriver::typeText(w->edtTerm, QStringLiteral("深龋达牙本质"));
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QCOMPARE(env.prompter.last(), QStringLiteral("专业术语已经存在,请重新填写!"));
        // A refused save leaves the record in edit mode, so the text can be corrected without
        // starting again.
        QVERIFY(rs->isEditing());
        // The refused text is still in the field, and typing without clearing it would add to it.
        w->edtTerm->clear();
        WindowDriver::typeText(w->edtTerm, QStringLiteral("牙体'缺损 50%"));
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QVERIFY(!rs->isEditing());
        // Both values are bound, so the quote and the percent sign are compared as plain
        // characters. The count of 1 shows the term was saved once, under 牙体.
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM zy_Description WHERE type_id=? AND type_Description=?"),
                       {body, QStringLiteral("牙体'缺损 50%")}),
                 1);

        // Editing a term to an existing text is accepted.
        QVERIFY(rs->locate(QStringLiteral("type_Description"), QStringLiteral("牙体'缺损 50%")));
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        w->edtTerm->clear();
        WindowDriver::typeText(w->edtTerm, QStringLiteral("早建术语"));
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QVERIFY(!rs->isEditing());
        // One is the original term under 早建的子类, the other the term just edited. The duplicate
        // check holds for new terms and not for edits.
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM zy_Description WHERE type_Description=?"), {QStringLiteral("早建术语")}), 2);

        // An empty term is refused.
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        // The field is emptied by key strokes, as a user would do it.
        w->edtTerm->selectAll();
        QTest::keyClick(w->edtTerm, Qt::Key_Backspace);
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QCOMPARE(env.prompter.last(), QStringLiteral("专业术语不能为空,必须填写!"));
        // The refusal left the record in edit mode; cancelling ends that before the delete below.
        QTest::mouseClick(w->btnCancel, Qt::LeftButton);
        QVERIFY(!rs->isEditing());

        // Delete asks first.
        const int before = count(env, QStringLiteral("SELECT count(*) FROM zy_Description"));
        // The box is answered while the click is being handled, so the answer has to be queued
        // before it.
        env.prompter.buttons.enqueue(PromptButton::Cancel);
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
        QCOMPARE(env.prompter.log.last().title, QStringLiteral("删除提示"));
        QCOMPARE(env.prompter.last(), QStringLiteral("您确认要删除该记录吗?"));
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM zy_Description")), before);
        env.prompter.buttons.enqueue(PromptButton::Ok);
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM zy_Description")), before - 1);

        // "全部" lists every term.
        w->selectCategory(w->nodeOf(all));
        // After the delete 3 terms are left, among them 龋病本身, which the list of 牙体 did not show.
        QCOMPARE(rs->rowCount(), before - 1);
    }

    // Adds, renames and deletes categories from the tree. The commands act on the node given to
    // setTarget, so no category has to be selected for them.
    void termWindowCategoryCommands()
    {
        TestEnv env;
        const qint64 all = cat(env, QStringLiteral("全部"), 0);
        const qint64 body = cat(env, QStringLiteral("牙体"), all);
        const qint64 caries = cat(env, QStringLiteral("龋病"), body);
        term(env, caries, QStringLiteral("龋病术语"));
        std::unique_ptr<TfmZySy> w(TfmBase::create<TfmZySy>(env.context(), nullptr));
        w->show();

        // Add under 牙体, with quotes and % in the name.
        w->setTarget(w->nodeOf(body));
        w->actAddNode->trigger();
        QVERIFY(!w->pnlNewNode->isHidden());
        WindowDriver::typeText(w->edtNewNode, QStringLiteral("新'类 \"A\" 10%"));
        QTest::mouseClick(w->btnNewNodeOK, Qt::LeftButton);
        QVERIFY(w->pnlNewNode->isHidden());
        // The id is looked up by name. toLongLong gives 0 if no row was found, so the check for a
        // positive id proves the insert.
        const qint64 added = env.db.scalar(QStringLiteral("SELECT ID FROM Oral_Description_Type WHERE Shop_TypeName=?"),
                                           {QStringLiteral("新'类 \"A\" 10%")}).toLongLong();
        QVERIFY(added > 0);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Shop_TypeParentID FROM Oral_Description_Type WHERE ID=?"), {added}).toLongLong(), body);
        // The tree must show the new node under its parent without the window being opened again.
        QCOMPARE(w->nodeOf(added)->parent(), w->nodeOf(body));

        // Rename through the tree's editor.
        w->activateWindow();
        // The tree's inline editor depends on keyboard focus, which needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->setTarget(w->nodeOf(added));
        w->actRenameNode->trigger();
        // Qt item views create their editor as a child of the viewport, so it can be found there
        // once the rename has started.
        auto *line = w->tvType->viewport()->findChild<QLineEdit *>();
        QVERIFY(line);
        line->setFocus();
        line->setText(QStringLiteral("改名'后"));
        QTest::keyClick(line, Qt::Key_Return); // the tree commits the edit from its event queue
        // The macro repeats the comparison while events are handled, and calls nodeOf anew on each
        // try, so no item pointer is kept while the tree changes.
        QTRY_COMPARE(w->nodeOf(added)->text(0), QStringLiteral("改名'后"));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Shop_TypeName FROM Oral_Description_Type WHERE ID=?"), {added}).toString(),
                 QStringLiteral("改名'后"));
        // A node is editable just for the time of the rename; afterwards a stray double click
        // cannot open an editor.
        QVERIFY(!(w->nodeOf(added)->flags() & Qt::ItemIsEditable));

        // Delete refusals, then a delete.
        env.prompter.clear();
        w->setTarget(w->nodeOf(all));
        w->actDeleteNode->trigger();
        QVERIFY(env.prompter.log.isEmpty());
        w->setTarget(w->nodeOf(body));
        w->actDeleteNode->trigger();
        QCOMPARE(env.prompter.last(), QStringLiteral("不能删除还有下级的的类别!"));
        // A refused delete must leave the node in the tree as well as show its message.
        QVERIFY(w->nodeOf(body));
        w->setTarget(w->nodeOf(caries));
        w->actDeleteNode->trigger();
        QCOMPARE(env.prompter.last(), QStringLiteral("所选类别已经成功删除!"));
        QVERIFY(!w->nodeOf(caries));
        // The term keeps the id of the deleted category: removing a category does not touch its
        // terms.
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM zy_Description WHERE type_id=?"), {caries}), 1);
    }

    // Goes through the three states a category can be in: with a copy_info row, without one, and
    // at the top level, where none is expected.
    void phraseWindow()
    {
        TestEnv env;
        const qint64 top = jb(env, QStringLiteral("牙体"), 0);
        const qint64 a = jb(env, QStringLiteral("龋病"), top);
        const qint64 b = jb(env, QStringLiteral("牙髓病"), top);
        // 龋病 gets a row and 牙髓病 does not, which gives the two cases compared below.
        env.db.insertRow(QStringLiteral("copy_info"), {{QStringLiteral("tid"), a}, {QStringLiteral("检查_部位"), QStringLiteral("上颌\n下颌")}});

        std::unique_ptr<TrmJB_typeNew> w(TfmBase::create<TrmJB_typeNew>(env.context(), nullptr));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("选择性信息维护"));
        QCOMPARE(w->size(), QSize(888, 562));
        QCOMPARE(w->pcPages->count(), 7);
        QCOMPARE(w->pcPages->tabText(3), QStringLiteral("  治 疗  "));
        // The editors are kept by column name. Their number equals the 23 columns that
        // PhraseSets::columns() is expected to give.
        QCOMPARE(w->memos.size(), 23);
        QTreeWidgetItem *t = w->tvJB->topLevelItem(0);
        QCOMPARE(t->child(0)->text(0), QStringLiteral("牙髓病")); // descending id
        QCOMPARE(t->child(1)->text(0), QStringLiteral("龋病"));

        // A category with its row: phrases shown, no warning.
        w->selectCategory(w->nodeOf(a));
        QVERIFY(w->lblWarn->isHidden());
        QVERIFY(!w->btnAddData->isEnabled());
        // The same editor is used for the other categories below, so the window refills its
        // editors when the category changes.
        QPlainTextEdit *site = w->memos.value(QStringLiteral("检查_部位"));
        QCOMPARE(site->toPlainText(), QStringLiteral("上颌\n下颌"));
        // Filling the editors on selection must not count as a change; save becomes available with
        // the first edit.
        QVERIFY(!w->btnSave->isEnabled());
        // appendPlainText starts a new paragraph, so the saved text gains a line break before
        // 前牙's.
        site->appendPlainText(QStringLiteral("前牙's"));
        QVERIFY(w->btnSave->isEnabled() && w->btnCancel->isEnabled());
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QCOMPARE(env.prompter.last(), QStringLiteral("保存成功!"));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT 检查_部位 FROM copy_info WHERE tid=?"), {a}).toString(),
                 QStringLiteral("上颌\n下颌\n前牙's"));
        // Cancel drops typed changes.
        site->appendPlainText(QStringLiteral("丢弃"));
        QTest::mouseClick(w->btnCancel, Qt::LeftButton);
        // Cancel returns to the text last saved, with 前牙's in it, and not to the text first
        // loaded.
        QCOMPARE(site->toPlainText(), QStringLiteral("上颌\n下颌\n前牙's"));

        // Without its row: the warning and "添加数据", which adds the row once.
        w->selectCategory(w->nodeOf(b));
        QVERIFY(!w->lblWarn->isHidden());
        QCOMPARE(w->lblWarn->text(), QStringLiteral("请添加数据,当前对应数据不存在!"));
        QVERIFY(w->btnAddData->isEnabled());
        // Without a row there is nowhere to save to, so the editor is locked until the row is
        // added.
        QVERIFY(site->isReadOnly());
        QTest::mouseClick(w->btnAddData, Qt::LeftButton);
        QVERIFY(w->lblWarn->isHidden());
        QVERIFY(!site->isReadOnly());
        // Called directly to get past the button: a second call must not add another row for the
        // same category.
        w->addData();
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM copy_info WHERE tid=?"), {b}), 1);

        // A top-level category: no warning, nothing to add.
        w->selectCategory(w->nodeOf(top));
        // 牙体 has no copy_info row either, so it is the level of the category that keeps the
        // warning away.
        QVERIFY(w->lblWarn->isHidden());
        QVERIFY(!w->btnAddData->isEnabled());
    }

    // Covers the category panel and its actions: adding below and at the top, renaming, and the
    // ways a delete can end.
    void phraseWindowCategories()
    {
        TestEnv env;
        const qint64 top = jb(env, QStringLiteral("牙体"), 0);
        const qint64 used = jb(env, QStringLiteral("龋病"), top);
        // A row with nothing but its tid is enough to make the category count as used.
        env.db.insertRow(QStringLiteral("copy_info"), {{QStringLiteral("tid"), used}});
        std::unique_ptr<TrmJB_typeNew> w(TfmBase::create<TrmJB_typeNew>(env.context(), nullptr));
        w->show();

        // Add below 牙体, with a quote and % in the name.
        w->selectCategory(w->nodeOf(top));
        w->actAddChild->trigger();
        // The cover and the edit panel appear together and, after a successful save, are hidden
        // together.
        QVERIFY(!w->pnlEdit->isHidden() && !w->pnlCover->isHidden());
        QCOMPARE(w->edtParentName->text(), QStringLiteral("牙体"));
        // The panel shows name and id of the category the new one will go under, so the target can
        // be checked before saving.
        QCOMPARE(w->edtParentId->text(), QString::number(top));
        WindowDriver::typeText(w->edtName, QStringLiteral("牙'髓 5%"));
        QTest::mouseClick(w->btnPanelSave, Qt::LeftButton);
        QCOMPARE(env.prompter.last(), QStringLiteral("  操作成功!   "));
        QVERIFY(w->pnlEdit->isHidden() && w->pnlCover->isHidden());
        const qint64 added = env.db.scalar(QStringLiteral("SELECT ID FROM JB_Type WHERE TypeName=?"), {QStringLiteral("牙'髓 5%")}).toLongLong();
        // The node is looked up after the save, when the tree has taken in the new row.
        QCOMPARE(w->nodeOf(added)->parent(), w->nodeOf(top));

        // Top level.
        w->actAddTop->trigger();
        QCOMPARE(w->edtParentName->text(), QStringLiteral("顶级"));
        QCOMPARE(w->edtParentId->text(), QStringLiteral("0"));
        WindowDriver::typeText(w->edtName, QStringLiteral("牙周"));
        QTest::mouseClick(w->btnPanelSave, Qt::LeftButton);
        // Top-level rows have parent 0. The two are 牙体 from the start and 牙周 just added.
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM JB_Type WHERE TypeParentID=0")), 2);

        // Rename.
        w->selectCategory(w->nodeOf(added));
        w->actRename->trigger();
        // For a rename the panel opens with the present name in the field, so the next step
        // replaces the text instead of typing after it.
        QCOMPARE(w->edtName->text(), QStringLiteral("牙'髓 5%"));
        w->edtName->setText(QStringLiteral("牙髓\"病\""));
        QTest::mouseClick(w->btnPanelSave, Qt::LeftButton);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT TypeName FROM JB_Type WHERE ID=?"), {added}).toString(), QStringLiteral("牙髓\"病\""));

        // Deletes: asked first, refused while in use or with sub-categories.
        w->selectCategory(w->nodeOf(used));
        // The question is put before the window finds out whether the category may go, so even a
        // delete that is refused uses up an answer.
        env.prompter.buttons.enqueue(PromptButton::Ok);
        w->actDelete->trigger();
        // The last two log entries are the question and then the refusal, in that order.
        QCOMPARE(env.prompter.log.at(env.prompter.log.size() - 2).text, QStringLiteral("确定要删除该项吗?"));
        QCOMPARE(env.prompter.last(), QStringLiteral("类别已在使用中,不能被删除!"));
        w->selectCategory(w->nodeOf(top));
        env.prompter.buttons.enqueue(PromptButton::Ok);
        w->actDelete->trigger();
        QCOMPARE(env.prompter.last(), QStringLiteral("   存在下级分类,不能被删除!   "));
        // The rename kept the id, so the category is still found by it.
        w->selectCategory(w->nodeOf(added));
        env.prompter.buttons.enqueue(PromptButton::Cancel);
        w->actDelete->trigger();
        // Cancelling keeps the node and the selection, so the next delete needs a new answer but
        // no new selection.
        QVERIFY(w->nodeOf(added));
        env.prompter.buttons.enqueue(PromptButton::Ok);
        w->actDelete->trigger();
        QCOMPARE(env.prompter.last(), QStringLiteral("      已经成功删除所选类别!     "));
        // nodeOf gives null for an id that is no longer in the tree; the count below confirms that
        // the row is gone as well.
        QVERIFY(!w->nodeOf(added));
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM JB_Type WHERE ID=?"), {added}), 0);
    }
};

CLINIC_TEST(TermWindowsTest)
#include "TermWindowsTest.moc"
