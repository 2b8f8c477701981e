/*
 * Types into the real editor windows and checks what a save then does: whether it is refused,
 * which prompt appears, and which name and spelling code end up in the table. The data functions
 * refer to a catalogue only by its key; the test bodies look up the matching CatalogueDef and take
 * table, columns, messages and editor factory from it, so one body serves all four editors. A test
 * body builds its own TestEnv, so row counts and the prompt log depend on that one case alone.
 * Rows are seeded first, then the editor is opened in an add or edit mode, typed into and saved.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"

#include "Catalogues.h"

#include <QTest>

using namespace WindowDriver;

// The name rules of the charge items, processing objects, shades and laboratories.
class CatalogueChecksTest : public QObject {
    Q_OBJECT

    static void retype(QLineEdit *edit, const QString &text)
    {
        // Replaces the text by key events rather than setText, so the editor reacts as it would to
        // a user. Passing an empty text just clears the field.
        edit->setFocus();
        edit->selectAll();
        // A new record starts with an empty name; there is nothing to delete then.
        if (!edit->text().isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, text);
    }

    // Counts the whole table, so comparing with the number of seeded rows shows whether a refused
    // save left anything behind.
    static qint64 rows(TestEnv &env, const CatalogueDef &c)
    {
        return env.db.scalar(QStringLiteral("select count(*) from ") + c.table).toLongLong();
    }

private slots:
    void namesAreRequiredAndNewOnesUnique_data()
    {
        // At most one of the two refusal flags is true in a row; with both false the save has to
        // succeed.
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<int>("renamed"); // index into existing of the row edited; -1 adds a row
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refusedEmpty");
        QTest::addColumn<bool>("refusedDuplicate");

        const QStringList items{QStringLiteral("根管治疗"), QStringLiteral("洁牙")};
        QTest::newRow("charge: empty") << "charge" << items << -1 << "" << true << false;
        // Three blanks are not empty text, yet they have to be refused with the same message as an
        // empty name.
        QTest::newRow("charge: blanks only") << "charge" << items << -1 << "   " << true << false;
        QTest::newRow("charge: same name") << "charge" << items << -1 << "根管治疗" << false << true;
        // The typed name contains an existing one but is not equal to it, so it is accepted: the
        // comparison is on the whole name.
        QTest::newRow("charge: containing a name") << "charge" << items << -1 << "根管治疗(后牙)" << false << false;
        // Index 1 is 洁牙. Giving it the name of the other row is expected to save, because the
        // duplicate rule holds for added rows only; the table then has that name twice.
        QTest::newRow("charge: rename onto another") << "charge" << items << 1 << "根管治疗" << false << false;
        // The same text is stored and typed, with a quote and both LIKE wildcards in it. It is
        // found as a duplicate only if the quote does not end the SQL string.
        QTest::newRow("charge: quote, % and _ exactly")
            << "charge" << QStringList{QStringLiteral("O'Brien 50%_x")} << -1 << "O'Brien 50%_x" << false << true;

        const QStringList objects{QStringLiteral("烤瓷冠"), QStringLiteral("50x")};
        QTest::newRow("object: empty") << "object" << objects << -1 << "" << true << false;
        QTest::newRow("object: same name") << "object" << objects << -1 << "烤瓷冠" << false << true;
        QTest::newRow("object: rename onto another") << "object" << objects << 1 << "烤瓷冠" << false << false;
        // Read as a LIKE pattern, 5_x would match the stored 50x and be refused; as plain text it
        // is a new name.
        QTest::newRow("object: _ is no wildcard") << "object" << objects << -1 << "5_x" << false << false;

        const QStringList shades{QStringLiteral("A2"), QStringLiteral("AB")};
        QTest::newRow("shade: empty") << "shade" << shades << -1 << "" << true << false;
        QTest::newRow("shade: same name") << "shade" << shades << -1 << "A2" << false << true;
        QTest::newRow("shade: rename onto another") << "shade" << shades << 1 << "A2" << false << false;
        // As a pattern A% would match both A2 and AB, so accepting it shows that the names are
        // compared literally.
        QTest::newRow("shade: % is no wildcard") << "shade" << shades << -1 << "A%" << false << false;

        const QStringList labs{QStringLiteral("华美义齿"), QStringLiteral("Li's Lab")};
        QTest::newRow("laboratory: empty") << "laboratory" << labs << -1 << "" << true << false;
        QTest::newRow("laboratory: same name") << "laboratory" << labs << -1 << "华美义齿" << false << true;
        // Here the first row is renamed, and the quote in the new name has to survive the update.
        QTest::newRow("laboratory: rename onto another") << "laboratory" << labs << 0 << "Li's Lab" << false << false;
        QTest::newRow("laboratory: quote") << "laboratory" << labs << -1 << "Li's Lab" << false << true;
    }
    void namesAreRequiredAndNewOnesUnique()
    {
        QFETCH(QString, catalogue);
        QFETCH(QStringList, existing);
        QFETCH(int, renamed);
        QFETCH(QString, typed);
        QFETCH(bool, refusedEmpty);
        QFETCH(bool, refusedDuplicate);
        // The leading :: is needed because the fetched QString of the same name hides the
        // function.
        const CatalogueDef &c = ::catalogue(catalogue);
        TestEnv env;
        QList<qint64> ids;
        for (const QString &n : existing)
            ids << addRow(env.db, c, n);

        // The mode string has three parts: Add, the table and none for a new row, or Edit, the
        // table and the row's id. The ids were collected in the order of existing, so renamed
        // indexes both lists.
        const bool adding = renamed < 0;
        auto w = keepShown(c.editor(env.context(), adding ? QStringLiteral("Add-%1-none").arg(c.table)
                                     : QStringLiteral("Edit-%1-%2").arg(c.table).arg(ids.at(renamed))));
        QVERIFY(w);
        retype(nameEdit(w.get()), typed);
        const bool saved = w->saveClicked();
        QCOMPARE(saved, !refusedEmpty && !refusedDuplicate);
        if (!saved) {
            // Exactly one prompt: an empty name must not be reported a second time as a duplicate.
            QCOMPARE(env.prompter.log.size(), 1);
            QCOMPARE(env.prompter.last(), refusedEmpty ? c.noName : c.duplicate);
            // The title of the duplicate prompt differs between catalogues (信息提醒 for charge items,
            // 信息提示 for the others), while the one for a missing name is the same everywhere.
            QCOMPARE(env.prompter.log.last().title, refusedEmpty ? QStringLiteral("信息提示") : c.duplicateTitle);
            // Still editing, so the user can correct it; nothing stored.
            QCOMPARE(w->ADOQueryMaster->state(), adding ? RecordSet::State::Insert : RecordSet::State::Edit);
            QCOMPARE(rows(env, c), qint64(existing.size()));
            // The focus has to be in the name field after the refusal, ready for the correction.
            QCOMPARE(nameEdit(w.get()), QApplication::focusWidget());
            return;
        }
        // The processing objects have no message after a save, so their log must stay empty; the
        // others log exactly one text.
        QCOMPARE(env.prompter.texts_(), c.saved.isEmpty() ? QStringList() : QStringList{c.saved});
        QCOMPARE(rows(env, c), qint64(existing.size() + (adding ? 1 : 0)));
        // After the save the record set stands on the saved row, new or edited. Its id leads to
        // the value in the table itself, not the copy held by the editor.
        const qint64 id = w->ADOQueryMaster->currentId();
        QCOMPARE(env.db.scalar(QStringLiteral("select %1 from %2 where ID = ?").arg(c.nameColumn, c.table), {id}).toString(), typed);
    }

    void spellingCodeFollowsTheName_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("leaveName"); // false: saved with F5 while still in the name field
        QTest::addColumn<QString>("code");

        QTest::newRow("charge: Latin") << "charge" << "Zirconia" << true << "Zirconia";
        // Latin letters and digits are taken over as they are, and each Chinese character gives
        // the initial of its reading: 3M, then S, Z, C, T.
        QTest::newRow("charge: mixed") << "charge" << "3M树脂充填" << true << "3MSZCT";
        QTest::newRow("charge: Chinese, saved at once") << "charge" << "全瓷冠" << false << "QCG";
        // The name has 19 letters and the expected code its first 10.
        QTest::newRow("charge: cut to the column") << "charge" << "ZirconiaCrownBridge" << true << "ZirconiaCr";
        QTest::newRow("object: Chinese") << "object" << "烤瓷冠" << true << "KCG";
        QTest::newRow("object: mixed, saved at once") << "object" << "PFM烤瓷" << false << "PFMKC";
        QTest::newRow("shade: Latin and digits") << "shade" << "A2" << true << "A2";
        QTest::newRow("shade: mixed, saved at once") << "shade" << "浅黄A3" << false << "QHA3";
        QTest::newRow("laboratory: Chinese") << "laboratory" << "上海齿科技术有限公司" << true << "SHCKJSYXGS";
        QTest::newRow("laboratory: saved at once") << "laboratory" << "北京义齿" << false << "BJYC";
    }
    void spellingCodeFollowsTheName()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, name);
        QFETCH(bool, leaveName);
        QFETCH(QString, code);
        const CatalogueDef &c = ::catalogue(catalogue);
        TestEnv env;
        auto w = keepShown(c.editor(env.context(), QStringLiteral("Add-%1-none").arg(c.table)));
        QLineEdit *edit = nameEdit(w.get());
        retype(edit, name);
        if (leaveName) {
            QTest::keyClick(edit, Qt::Key_Return); // Enter moves on
            QVERIFY(!edit->hasFocus());
            // Nothing has been saved yet: leaving the name field alone has to put the code into
            // the record.
            QCOMPARE(w->ADOQueryMaster->value(c.codeColumn).toString(), code);
            // The laboratory editor has no field for the code, so the display is checked only
            // where one exists.
            if (auto *sp = w->findChild<QLineEdit *>(QStringLiteral("edtSp")))
                QCOMPARE(sp->text(), code);
        }
        // F5 goes to the widget a user would be in. With leaveName false that is still the name
        // field, so the save itself has to take over the typed name and derive the code from it.
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : w.get(), Qt::Key_F5);
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Browse);
        // No where clause is needed, since the table holds only the row just added.
        QCOMPARE(env.db.scalar(QStringLiteral("select %1 from %2").arg(c.codeColumn, c.table)).toString(), code);
    }

    void aHandTypedCodeStaysUntilTheNameChanges()
    {
        const CatalogueDef &c = ::catalogue(QStringLiteral("shade"));
        TestEnv env;
        // The stored code differs from the A2 that the name would give, so an unwanted
        // recalculation would show.
        const qint64 id = addRow(env.db, c, QStringLiteral("A2"), QStringLiteral("VITA2"));
        auto w = keepShown(c.editor(env.context(), QStringLiteral("Edit-Oral_Color-%1").arg(id)));
        auto *name = nameEdit(w.get());
        auto *sp = w->findChild<QLineEdit *>(QStringLiteral("edtSp"));
        name->setFocus();
        // The name field is left without a change, and the code typed by hand has to stay.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(sp->text(), QStringLiteral("VITA2"));
        retype(name, QStringLiteral("B1"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(sp->text(), QStringLiteral("B1"));
        // A code typed after the name is kept on saving.
        retype(sp, QStringLiteral("VITB1"));
        // Saved while the focus is still in the code field: the typed code has to be stored, not
        // one derived again from B1.
        QVERIFY(w->saveClicked());
        QCOMPARE(env.db.scalar(QStringLiteral("select Color_Sp from Oral_Color where ID=?"), {id}).toString(), QStringLiteral("VITB1"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below it.
CLINIC_TEST(CatalogueChecksTest)
#include "CatalogueChecksTest.moc"
