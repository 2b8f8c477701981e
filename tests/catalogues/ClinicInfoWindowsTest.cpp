/*
 * Drives the clinic's list and record windows as a user would, with keys, clicks and menu actions,
 * and then reads the COMPANY table to see what was stored. Prompts go to env.prompter, which logs
 * their texts and hands out answers queued beforehand, so a test has to queue an answer before the
 * action that asks. Records are opened by a mode string made of action, table and ID, such as
 * Edit-COMPANY-1. One test goes on to open the main window, since a new clinic name shows there
 * only at the next start.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"

#include "app/TfmMain.h"
#include "catalogues/TfmUnitInfo.h"
#include "catalogues/TfmUnitInfoEdit.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace WindowDriver;

// The clinic's own record: its name rules, no add, the last row kept, and the
// main window's caption at the next start.
class ClinicInfoWindowsTest : public QObject {
    Q_OBJECT

    static qint64 companyId(TestEnv &env)
    {
        // The lowest ID is the row a new TestEnv already contains; the mode strings below are
        // built from it.
        return env.db.scalar(QStringLiteral("select min(ID) from COMPANY")).toLongLong();
    }

private slots:
    void clinicNameRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::newRow("placeholder kept") << "澄穗软件" << TfmUnitInfoEdit::kPlaceholder;
        // Blanks around the name do not get the placeholder past the rule, so the comparison has
        // to be made on the trimmed text.
        QTest::newRow("placeholder with blanks") << "  澄穗软件 " << TfmUnitInfoEdit::kPlaceholder;
        QTest::newRow("empty") << "" << TfmUnitInfoEdit::kNoName;
        QTest::newRow("blanks only") << "   " << TfmUnitInfoEdit::kNoName;
        QTest::newRow("own name") << "仁爱口腔诊所" << "";
        // The whole name is compared, not a part of it: a name that merely contains the
        // placeholder is accepted.
        QTest::newRow("placeholder within a name") << "澄穗软件口腔" << "";
        // Both characters have to arrive unchanged in the table and later in the caption of the
        // main window.
        QTest::newRow("quote and %") << "Dr. O'Neil 100%" << "";
    }
    void clinicNameRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TestEnv env;
        const qint64 id = companyId(env);
        auto w = openRecord<TfmUnitInfoEdit>(env, QStringLiteral("Edit-COMPANY-%1").arg(id));
        QVERIFY(w);
        QCOMPARE(w->edtName->text(), QStringLiteral("澄穗软件"));
        w->edtName->setFocus();
        // The field opens with the placeholder in it. Emptying it first makes the typed text the
        // whole name, and it is all that the case with an empty name does.
        w->edtName->selectAll();
        QTest::keyClick(w->edtName, Qt::Key_Delete);
        typeText(w->edtName, typed);
        typeText(w->edtPhone, QStringLiteral("021-5555 0101"));
        const bool saved = w->saveClicked();
        // Read before the branch, because both outcomes check it: the old name after a refusal,
        // the typed one after a save.
        const QString stored = env.db.scalar(QStringLiteral("select COMPANY_NAME from COMPANY where ID=?"), {id}).toString();
        if (!refusal.isEmpty()) {
            QVERIFY(!saved);
            QCOMPARE(env.prompter.texts_(), QStringList{refusal});
            QCOMPARE(env.prompter.log.last().title, QStringLiteral("信息提示"));
            // A refusal leaves the record in edit, so the user can correct the name and save again
            // without losing the other fields.
            QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Edit);
            QCOMPARE(stored, QStringLiteral("澄穗软件"));
            return;
        }
        QVERIFY(saved);
        QVERIFY(env.prompter.log.isEmpty());
        QCOMPARE(stored, typed);
        QCOMPARE(env.db.scalar(QStringLiteral("select COMPANY_PHONE from COMPANY where ID=?"), {id}).toString(),
                 QStringLiteral("021-5555 0101"));
        w.reset();

        // The running session keeps its name; the next start shows the new one and no reminder.
        QCOMPARE(env.context().login.CurrentCompanyName, QStringLiteral("澄穗软件"));
        // Constructing and showing the main window is what brings the stored name into the login;
        // until here it still held the old one.
        TfmMain main(env.context());
        main.show();
        QCOMPARE(env.context().login.CurrentCompanyName, typed);
        QVERIFY(main.windowTitle().startsWith(QStringLiteral("virovera - ") + typed + u' '));
        QVERIFY(env.prompter.log.isEmpty());
    }

    void noAddAndTheLastRowStays()
    {
        TestEnv env;
        const qint64 id = companyId(env);
        auto w = openWindow<TfmUnitInfo>(env);
        QCOMPARE(w->windowTitle(), QStringLiteral("企业单位信息设置"));
        QVERIFY(!w->nAdd->isEnabled());
        // With a single row the refusal is the only prompt: the question whether to delete is not
        // asked first.
        w->nDel->trigger();
        QCOMPARE(env.prompter.texts_(), QStringList{TfmUnitInfo::kLastRow});
        QCOMPARE(env.db.scalar(QStringLiteral("select count(*) from COMPANY")).toInt(), 1);

        // The editor adds nothing either, not even with F3, and keeps the last row too.
        env.prompter.clear();
        auto e = openRecord<TfmUnitInfoEdit>(env, QStringLiteral("Browse-COMPANY-%1").arg(id));
        QVERIFY(!e->sbAdd->isVisible());
        // Sent to whichever widget has the focus, as a real key press would be. A hidden add
        // button alone would not prove that the shortcut is off too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QCOMPARE(e->ADOQueryMaster->state(), RecordSet::State::Browse);
        e->sbDel->click();
        QCOMPARE(env.prompter.texts_(), QStringList{TfmUnitInfo::kLastRow});
        e.reset();

        // With a second row, either may go after the usual question.
        env.db.insertRow(QStringLiteral("COMPANY"), {{QStringLiteral("COMPANY_NAME"), QStringLiteral("分店")}});
        // The branch was inserted past the window, so the list has to be read again before it
        // shows two rows.
        w->nRefresh->trigger();
        QCOMPARE(w->ADOQueryMaster->rowCount(), 2);
        // Moves to the new row, since the deletion takes the current record.
        w->ADOQueryMaster->last();
        env.prompter.clear();
        // Queued before the trigger, because the question is answered while trigger() is still
        // running.
        env.prompter.buttons << PromptButton::Ok;
        w->nDel->trigger();
        QCOMPARE(env.prompter.log.size(), 1);
        QCOMPARE(env.prompter.log.last().title, QStringLiteral("删除提醒"));
        QVERIFY(env.prompter.last().contains(QStringLiteral("企业名称 [ 分店 ]")));
        QCOMPARE(env.db.scalar(QStringLiteral("select count(*) from COMPANY")).toInt(), 1);
    }

    void listOpensTheEditor()
    {
        TestEnv env;
        const qint64 id = companyId(env);
        auto w = openWindow<TfmUnitInfo>(env);
        QString mode;
        // Set up before the double-click: the editor is modal and holds the click until it is
        // closed, so the callback has to close it from inside.
        whenModal<TfmUnitInfoEdit>([&](TfmUnitInfoEdit *e) {
            mode = e->ModeParam();
            e->reject();
        });
        QVERIFY(doubleClickRecord(w->cxGridBrowse, 0));
        QCOMPARE(mode, QStringLiteral("Browse-COMPANY-%1").arg(id));
        whenModal<TfmUnitInfoEdit>([&](TfmUnitInfoEdit *e) {
            mode = e->ModeParam();
            // Set in the record set, not typed. The first save fails on the name, and the second
            // then stores this value as well, which shows that a refusal throws nothing away.
            e->ADOQueryMaster->setValue(QStringLiteral("COMPANY_MAN"), QStringLiteral("王院长"));
            e->saveClicked(); // refused: the placeholder name cannot be kept
            e->ADOQueryMaster->setValue(QStringLiteral("COMPANY_NAME"), QStringLiteral("仁爱口腔"));
            e->saveClicked();
            e->reject();
        });
        w->nEdit->trigger();
        QCOMPARE(mode, QStringLiteral("Edit-COMPANY-%1").arg(id));
        // One prompt for two saves: the second went through silently.
        QCOMPARE(env.prompter.texts_(), QStringList{TfmUnitInfoEdit::kPlaceholder});
        // The list has the new values without nRefresh, so it reads the record again after the
        // editor closes.
        QCOMPARE(w->ADOQueryMaster->value(QStringLiteral("COMPANY_MAN")).toString(), QStringLiteral("王院长"));
        QCOMPARE(w->ADOQueryMaster->value(QStringLiteral("COMPANY_NAME")).toString(), QStringLiteral("仁爱口腔"));
    }
};

CLINIC_TEST(ClinicInfoWindowsTest)
#include "ClinicInfoWindowsTest.moc"
