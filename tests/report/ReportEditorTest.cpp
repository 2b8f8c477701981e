/*
 * Drives the template editor as a user would: typing, inserting fields, saving and closing, with
 * the scripted prompter answering its questions. A Report is given its data where the test needs
 * it and is loaded before a ReportEditor is built on it. The tests compare the editor's text, its
 * modified and saved states and the template file on disk, since edits may reach the file through
 * a save alone. The last test opens the editor through Report::edit() instead, which blocks until
 * the window closes.
 */
#include "support/TestMain.h"

#include "support/ReportFixtures.h"
#include "framework/Report.h"
#include "framework/ReportEditor.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ReportFixtures;

// "修改报表": the template beside a live preview, saved back to report/.
class ReportEditorTest : public QObject {
    Q_OBJECT

    static QString fileText(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as an empty string, not as a test failure at this
        // point.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static void prepare(Report &r)
    {
        // The datasets also feed the list of insertable fields, so these names must match what the
        // tests look up there. Loading is left to the caller.
        r.setDataset(Report::kMaster, billHeader());
        r.setDataset(Report::kLines, billLines(2, QStringLiteral("项目名称"), false));
        r.setVariable(QStringLiteral("ssje"), QStringLiteral("壹佰伍拾元整"));
    }

private slots:
    void editPreviewAndSave()
    {
        TestEnv env;
        const QString file = env.folder.reportFile(Report::kReceipt);
        // The text is read before any editing and serves as the baseline for the later
        // comparisons.
        const QString shipped = fileText(file);
        Report r(env.context(), Report::kReceipt);
        prepare(r);
        QVERIFY(r.load());
        ReportEditor ed(r);
        ed.show();
        QCOMPARE(ed.editor()->toPlainText(), shipped);
        // Filling the editor with the template must not count as a change by the user.
        QVERIFY(!ed.isModified());
        QCOMPARE(ed.previewWidget()->pageCount(), 1);
        // The names the report offers can be inserted.
        for (const char *name : {"{{ssje}}", "{{Master.患者}}", "{{Lines.项目名称}}", "{{#each Lines}}…{{/each}}"})
            QCOMPARE(ed.fieldList()->findItems(QString::fromUtf8(name), Qt::MatchExactly).size(), 1);

        // Typing refreshes the preview and names what the report does not know.
        ed.editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(ed.editor(), QStringLiteral("<p>{{Master.nope}}</p>"));
        QVERIFY(ed.isModified());
        // The check is retried while events are processed, because the preview may refresh some
        // time after the last key.
        QTRY_VERIFY(ed.problemLabel()->text().contains(QStringLiteral("未知的字段: Master.nope")));
        // Typing and previewing leave the file alone until the save.
        QCOMPARE(fileText(file), shipped);

        QTest::mouseClick(ed.findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        QCOMPARE(env.prompter.last(), QStringLiteral("报表模板已经成功保存!"));
        QVERIFY(ed.saved());
        QVERIFY(!ed.isModified());
        // The field is unknown to the report, yet the template is saved with it: a reported
        // problem does not block saving.
        QCOMPARE(fileText(file), shipped + QStringLiteral("<p>{{Master.nope}}</p>"));

        // Closing after saving asks nothing.
        env.prompter.clear();
        // The log was emptied just before, as it still held the message about the save; anything
        // in it now would be a question asked on closing.
        ed.reject();
        QVERIFY(!ed.isVisible());
        QVERIFY(env.prompter.log.isEmpty());
    }

    void insertField()
    {
        TestEnv env;
        Report r(env.context(), Report::kReceipt);
        prepare(r);
        QVERIFY(r.load());
        ReportEditor ed(r);
        ed.show();
        ed.editor()->setPlainText(QStringLiteral("<p>姓名:</p>"));
        ed.editor()->moveCursor(QTextCursor::End);
        // Four steps to the left, this one and three in the loop, pass over the four characters of
        // the closing tag and put the cursor right behind the colon.
        ed.editor()->moveCursor(QTextCursor::Left);
        for (int i = 0; i < 3; ++i)
            ed.editor()->moveCursor(QTextCursor::Left);
        QListWidgetItem *item = ed.fieldList()->findItems(QStringLiteral("{{Master.患者}}"), Qt::MatchExactly).value(0);
        QVERIFY(item);
        // The item has to be scrolled into view first, or the centre of its rectangle could lie
        // outside the viewport and the clicks would miss it.
        ed.fieldList()->scrollToItem(item);
        QTest::mouseClick(ed.fieldList()->viewport(), Qt::LeftButton, {}, ed.fieldList()->visualItemRect(item).center());
        QTest::mouseDClick(ed.fieldList()->viewport(), Qt::LeftButton, {}, ed.fieldList()->visualItemRect(item).center());
        // A single field in the text shows that the click before the double click inserts nothing.
        QCOMPARE(ed.editor()->toPlainText(), QStringLiteral("<p>姓名:{{Master.患者}}</p>"));
        // The text is changed and unsaved, so closing asks; the answer has to be queued
        // beforehand.
        env.prompter.buttons << PromptButton::No;
        ed.reject();
    }

    void closingWithChanges_data()
    {
        QTest::addColumn<PromptButton>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        // Yes saves and closes, No closes and leaves the file as it was, Cancel does neither.
        QTest::newRow("save") << PromptButton::Yes << true << true;
        QTest::newRow("discard") << PromptButton::No << true << false;
        QTest::newRow("stay") << PromptButton::Cancel << false << false;
    }
    void closingWithChanges()
    {
        QFETCH(PromptButton, answer);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        TestEnv env;
        const QString file = env.folder.reportFile(Report::kItemisedReceipt);
        const QString shipped = fileText(file);
        Report r(env.context(), Report::kItemisedReceipt);
        // No data is set here, as the test looks at the template text and the file, not at the
        // preview.
        QVERIFY(r.load());
        ReportEditor ed(r);
        ed.show();
        ed.editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(ed.editor(), QStringLiteral("<p>{{Master.Charge_Memo}}</p>"));
        env.prompter.buttons << answer;
        QTest::mouseClick(ed.findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
        QCOMPARE(env.prompter.log.first().kind, ScriptedPrompter::Kind::AskYesNoCancel);
        QCOMPARE(env.prompter.log.first().text, QStringLiteral("报表模板已经修改,是否保存?"));
        QCOMPARE(!ed.isVisible(), closed);
        QCOMPARE(fileText(file), written ? shipped + QStringLiteral("<p>{{Master.Charge_Memo}}</p>") : shipped);
        QCOMPARE(ed.saved(), written);
        // After Cancel the editor is still open with its changes, so it is closed a second time,
        // now discarding them.
        if (!closed) {
            env.prompter.buttons << PromptButton::No;
            ed.reject();
        }
    }

    void editOpensModally()
    {
        TestEnv env;
        Report r(env.context(), Report::kPatientRecord);
        r.setDataset(Report::kMaster, patient());
        r.setDataset(Report::kCompany, company());
        QString title;
        // edit() does not return while the window is open, so the timer is set up first and fires
        // inside the modal event loop. Rejecting the window there lets edit() return.
        QTimer::singleShot(0, [&] {
            if (auto *ed = qobject_cast<ReportEditor *>(QApplication::activeModalWidget())) {
                title = ed->windowTitle();
                ed->reject();
            }
        });
        QVERIFY(!r.edit()); // closed without saving
        // The title is picked up while the window exists; it stays empty, and this check fails, if
        // the active modal window was no ReportEditor.
        QCOMPARE(title, QStringLiteral("修改报表 - hzinfo.html"));
    }
};

CLINIC_TEST(ReportEditorTest)
#include "ReportEditorTest.moc"
