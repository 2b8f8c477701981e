/*
 * Drives a grid window with a floating edit panel the way a user would, by button clicks, typed
 * text and menu actions, and checks the window, its record set and the database after each step.
 * Every test builds its own TestEnv, so rows, login and logged messages start fresh. Answers to
 * questions are queued in env.prompter before the click that raises them, because the click does
 * not return until the question has been answered; the log is read afterwards. Rights are tested
 * by logging in first and opening the window second.
 */
#include "support/TestMain.h"
#include "TestWindows.h"

#include "framework/GridExporter.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace WindowDriver;

// The data editing template: a grid and a floating edit panel.
class DataTemplateTest : public QObject {
    Q_OBJECT

private slots:
    // One row is carried through the whole test: the first save stores it, the edits that follow
    // are dropped, and the last step deletes it. The order of the blocks therefore matters.
    void addingAndEditingThroughThePanel()
    {
        TestEnv env;
        auto w = openWindow<TestGroupTemplate>(env);
        QVERIFY(w);
        QCOMPARE(w->rlbCaption->text(), QStringLiteral("用户组信息"));
        QVERIFY(!w->rpDataShow->isVisible());

        QTest::mouseClick(w->sbAdd, Qt::LeftButton);
        QVERIFY(w->rpDataShow->isVisible());
        QVERIFY(!w->sbAdd->isEnabled() && w->sbSave->isEnabled());
        QCOMPARE(w->rlDataCaption->text(), QStringLiteral("用户组信息"));
        QVERIFY(!w->mask().isEmpty() && !w->rpDataShow->mask().isEmpty());
        QTest::mouseClick(w->sbSave, Qt::LeftButton); // the window's check refuses an empty name
        QCOMPARE(env.prompter.last(), QStringLiteral("请填写组名!"));
        QVERIFY(w->rpDataShow->isVisible());
        typeText(w->name, QStringLiteral("前台组"));
        QTest::mouseClick(w->sbSave, Qt::LeftButton);
        QVERIFY(!w->rpDataShow->isVisible());
        // The record set behind the grid and the stored row are checked separately, so a row that
        // is only shown, or only stored, fails.
        QCOMPARE(columnValues(w->ADOQueryMaster, QStringLiteral("user_groupName")), QStringList{QStringLiteral("前台组")});
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT CREATEMAN FROM user_group")).toString(), QStringLiteral("管理员"));
        QCOMPARE(w->cxGridBrowse->footerText(0), QStringLiteral("计数: 1"));

        QTest::mouseClick(w->sbEdit, Qt::LeftButton);
        QVERIFY(w->rpDataShow->isVisible());
        typeText(w->name, QStringLiteral("二"));
        QTest::mouseClick(w->sbCancel, Qt::LeftButton);
        QVERIFY(!w->rpDataShow->isVisible());
        QCOMPARE(w->ADOQueryMaster->value(QStringLiteral("user_groupName")).toString(), QStringLiteral("前台组"));

        // Closing the panel over changed data asks before leaving them.
        QTest::mouseClick(w->sbEdit, Qt::LeftButton);
        typeText(w->name, QStringLiteral("二"));
        // Cancel keeps the panel open with the edit pending; the Ok queued further down lets the
        // same click on the close button through.
        env.prompter.buttons << PromptButton::Cancel;
        QTest::mouseClick(w->rbbDataClose, Qt::LeftButton);
        QVERIFY(w->rpDataShow->isVisible());
        QCOMPARE(env.prompter.last(), QStringLiteral("尚有数据未储存，您确定要离开吗？"));
        env.prompter.buttons << PromptButton::Ok;
        QTest::mouseClick(w->rbbDataClose, Qt::LeftButton);
        QVERIFY(!w->rpDataShow->isVisible());
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Browse);
        // Ok means leaving without saving: the stored name is still 前台组, without the 二 typed after
        // it.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT user_groupName FROM user_group")).toString(), QStringLiteral("前台组"));

        // A new row nobody typed in closes without a question.
        env.prompter.clear();
        QTest::mouseClick(w->sbAdd, Qt::LeftButton);
        QVERIFY(w->rpDataShow->isVisible());
        QTest::mouseClick(w->rbbDataClose, Qt::LeftButton);
        QVERIFY(!w->rpDataShow->isVisible());
        QVERIFY(env.prompter.log.isEmpty());
        // The row begun by the add button is taken back on closing, so only the saved one is left.
        QCOMPARE(w->ADOQueryMaster->rowCount(), 1);

        // Deleting asks, then lists the row.
        env.prompter.clear();
        // One Ok for the general question and one for the question that lists the row's fields.
        env.prompter.buttons << PromptButton::Ok << PromptButton::Ok;
        QTest::mouseClick(w->sbDel, Qt::LeftButton);
        QCOMPARE(env.prompter.log.at(0).text, TfmDataEdit::kAskDelete);
        QCOMPARE(env.prompter.log.at(1).text, QStringLiteral("确定删除这笔数据吗?\n\r\n\r用户组名 [ 前台组 ]\n\r建立人 [ 管理员 ]\n\r"));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM user_group")).toInt(), 0);
    }

    // The value goes straight into the record set, not through the name box, so 51 characters
    // reach the store, one more than it takes. The failed save must leave the new row in Insert
    // state with the panel open, so that the text can be corrected.
    void storeErrorKeepsThePanel()
    {
        TestEnv env;
        auto w = openWindow<TestGroupTemplate>(env);
        w->addClicked();
        w->ADOQueryMaster->setValue(QStringLiteral("user_groupName"), QString(51, u'组')); // 50 characters at most
        QVERIFY(!w->saveClicked());
        QCOMPARE(env.prompter.log.last().kind, ScriptedPrompter::Kind::Error);
        QVERIFY(w->rpDataShow->isVisible());
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Insert);
    }

    void menuAndRights()
    {
        TestEnv env;
        env.db.insertRow(QStringLiteral("user_group"), {{QStringLiteral("user_groupName"), QStringLiteral("医生组")}});
        // With the second and fifth of the seven flags False, adding and exporting are refused
        // below.
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("用户组信息"), QStringLiteral("True|False|True|True|False|True|True")}});
        auto w = openWindow<TestGroupTemplate>(env);
        QVERIFY(w);
        QStringList enabled;
        // A disabled entry is noted as a dash, so the list checks both the order of the menu and
        // which entries work. Adding and exporting stay enabled without the right; the refusal
        // comes as a message when they are used.
        for (QAction *a : w->ppMEdit->actions())
            if (!a->isSeparator())
                enabled << (a->isEnabled() ? a->text() : QStringLiteral("-"));
        // This template has no find, show-all, print or refresh of its own.
        QCOMPARE(enabled, (QStringList{"增加 &N", "修改 &E", "删除 &D", "-", "-", "-", "导出到Excel &C", "-"}));
        w->nExport->trigger();
        QCOMPARE(env.prompter.texts_(), QStringList{TfmBaseChildBrowse::kNoPrint});
        w->addClicked();
        QCOMPARE(env.prompter.last(), TfmDataEdit::kNoAppend);
        QVERIFY(!w->rpDataShow->isVisible());

        env.loginAsAdministrator();
        auto admin = openWindow<TestGroupTemplate>(env);
        env.prompter.clear();
        // Queued as the answer to the question for a file name, so the export writes into the
        // test's own folder.
        env.prompter.files << env.path(QStringLiteral("groups.xlsx"));
        admin->nExport->trigger();
        QCOMPARE(env.prompter.last(), GridExporter::kExported);
        QVERIFY(QFile::exists(env.path(QStringLiteral("groups.xlsx"))));
    }
};

CLINIC_TEST(DataTemplateTest)
#include "DataTemplateTest.moc"
