/*
 * Opens the catalogue windows the way the program does and checks how they work together: a list
 * opens its editor and picks up the result, a picker returns the chosen row, and a menu caption
 * leads to the right window. The windows are modal, so the order in each test matters: whenModal
 * gets a lambda first, then the action opens the window. The lambda acts inside the window, copies
 * what it saw into local variables and closes it; the comparisons follow once the action has
 * returned.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"

#include "Catalogues.h"
#include "app/Commands.h"

#include <QPushButton>
#include <QTest>

using namespace WindowDriver;

// The list windows of the catalogues: their editors, the empty list, the
// pickers of the processing orders and the main-menu commands.
class CatalogueWindowsTest : public QObject {
    Q_OBJECT

    static void catalogues()
    {
        // Shared by the tests that run for all four catalogues; the picker test has a shorter list
        // of its own.
        QTest::addColumn<QString>("catalogue");
        for (const char *k : {"charge", "object", "shade", "laboratory"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }

private slots:
    void listOpensItsEditor_data() { catalogues(); }
    void listOpensItsEditor()
    {
        QFETCH(QString, catalogue);
        const CatalogueDef &c = ::catalogue(catalogue);
        TestEnv env;
        const qint64 first = addRow(env.db, c, QStringLiteral("第一"));
        auto w = keepShown(c.list(env.context()));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), c.listTitle);

        // A double-click shows the row, read-only.
        QString mode;
        bool readOnly = false;
        // Has to be set up before the double-click. The reject() in it closes the editor, which
        // lets the double-click return.
        whenModal<TfmDataEdit>([&](TfmDataEdit *e) {
            mode = e->ModeParam();
            readOnly = nameEdit(e)->isReadOnly();
            e->reject();
        });
        QVERIFY(doubleClickRecord(w->cxGridBrowse, 0));
        // The third part of the mode string is the id of the row, so this also shows that the
        // clicked row was the one opened.
        QCOMPARE(mode, QStringLiteral("Browse-%1-%2").arg(c.table).arg(first));
        QVERIFY(readOnly);

        // Added through the editor: listed and current as soon as the editor closes.
        whenModal<TfmDataEdit>([&](TfmDataEdit *e) {
            mode = e->ModeParam();
            // The name goes straight into the editor's record, without key events. The reject()
            // after the save only closes the window; the row is already stored by then.
            e->ADOQueryMaster->setValue(c.nameColumn, QStringLiteral("第二"));
            e->saveClicked();
            e->reject();
        });
        // The add button has a different object name in each list, hence the lookup through the
        // CatalogueDef.
        w->findChild<QPushButton *>(c.addButton)->click();
        QCOMPARE(mode, QStringLiteral("Add-%1-none").arg(c.table));
        // One seeded row and the one just added.
        QCOMPARE(w->ADOQueryMaster->rowCount(), 2);
        QCOMPARE(w->ADOQueryMaster->value(c.nameColumn).toString(), QStringLiteral("第二"));

        // The list still stands on the row added above, so this edit applies to 第二 and not to the
        // seeded row.
        whenModal<TfmDataEdit>([&](TfmDataEdit *e) {
            mode = e->ModeParam();
            e->ADOQueryMaster->setValue(c.nameColumn, QStringLiteral("第二改"));
            e->saveClicked();
            e->reject();
        });
        w->nEdit->trigger();
        // The id is read after the editor has closed, so the list must have stayed on the edited
        // row.
        QCOMPARE(mode, QStringLiteral("Edit-%1-%2").arg(c.table).arg(w->ADOQueryMaster->currentId()));
        QCOMPARE(w->ADOQueryMaster->value(c.nameColumn).toString(), QStringLiteral("第二改"));
    }

    void emptyListHasNothingToChange_data() { catalogues(); }
    void emptyListHasNothingToChange()
    {
        QFETCH(QString, catalogue);
        const CatalogueDef &c = ::catalogue(catalogue);
        TestEnv env;
        auto w = keepShown(c.list(env.context()));
        // No whenModal is set up here: with no current row the edit command is expected to give a
        // prompt and not an editor.
        w->nEdit->trigger();
        QCOMPARE(env.prompter.texts_(), QStringList{c.noRecord});
        QCOMPARE(env.prompter.log.last().title, QStringLiteral("信息提示"));
    }

    void pickerStartsOnTheCurrentRowAndFindsByCode_data()
    {
        QTest::addColumn<QString>("catalogue");
        // Charge items are left out because their CatalogueDef has an empty pick function, and
        // calling one throws std::bad_function_call.
        for (const char *k : {"object", "shade", "laboratory"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void pickerStartsOnTheCurrentRowAndFindsByCode()
    {
        QFETCH(QString, catalogue);
        const CatalogueDef &c = ::catalogue(catalogue);
        TestEnv env;
        // Made in the editor, which gives each its spelling code (the laboratory's has no field).
        QList<qint64> ids;
        // The three names give codes beginning with K, Q and S, so the search text used below fits
        // only the last of them.
        for (const QString &name : {QStringLiteral("烤瓷冠"), QStringLiteral("全瓷冠"), QStringLiteral("树脂冠")}) {
            auto e = keepShown(c.editor(env.context(), QStringLiteral("Add-%1-none").arg(c.table)));
            nameEdit(e.get())->setFocus();
            typeText(nameEdit(e.get()), name);
            // Enter leaves the name field, which is what fills in the spelling code before the
            // save.
            QTest::keyClick(nameEdit(e.get()), Qt::Key_Return);
            QVERIFY(e->saveClicked());
            ids << e->ADOQueryMaster->currentId();
        }

        QString param;
        qint64 startedOn = -1;
        whenModal<TfmBaseChildBrowse>([&](TfmBaseChildBrowse *w) {
            param = w->PickParam();
            startedOn = w->ADOQueryMaster->currentId();
            // The picker starts on the second row and the search has to move it to the third, 树脂冠.
            // Its code starts with SZ, so lower-case typing must match as well.
            QTest::keyClicks(w->cxGridBrowse->view(), QStringLiteral("sz"));
            QTest::keyClick(w->cxGridBrowse->view(), Qt::Key_Return); // ends the search
            QTest::keyClick(w->cxGridBrowse->view(), Qt::Key_Return); // chooses
        });
        std::optional<PickedRow> row = c.pick(env.context(), ids.at(1));
        // The parameter is the prefix followed by the current id; for a shade with id 2 that is
        // color_sp-2.
        QCOMPARE(param, c.pickPrefix + QString::number(ids.at(1)));
        QCOMPARE(startedOn, ids.at(1));
        QVERIFY(row);
        // The result is the row chosen in the window, not the one passed in as current.
        QCOMPARE(row->id(), ids.at(2));
        QCOMPARE(row->value(c.nameColumn).toString(), QStringLiteral("树脂冠"));

        // No current value: the first row; closed without choosing: nothing.
        whenModal<TfmBaseChildBrowse>([&](TfmBaseChildBrowse *w) {
            param = w->PickParam();
            startedOn = w->ADOQueryMaster->currentId();
            w->reject();
        });
        // A null id leaves the parameter as the bare prefix. The earlier result in row is
        // overwritten, so the final check sees only this call.
        row = c.pick(env.context(), QVariant());
        QCOMPARE(param, c.pickPrefix);
        QCOMPARE(startedOn, ids.at(0));
        QVERIFY(!row);
    }

    void mainMenuOpensTheCatalogues_data()
    {
        // Caption and window title are separate columns because they can differ: 加工色号 opens a
        // window titled 加工色号信息.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::newRow("charge items") << "收费项目" << "收费项目";
        QTest::newRow("clinic") << "企业单位信息设置" << "企业单位信息设置";
        QTest::newRow("laboratories") << "义齿加工厂信息" << "义齿加工厂信息";
        QTest::newRow("objects") << "加工对象" << "加工对象";
        QTest::newRow("shades") << "加工色号" << "加工色号信息";
        QTest::newRow("orders") << "义齿加工管理" << "义齿加工管理";
        QTest::newRow("order query") << "义齿加工查询" << "义齿加工查询";
    }
    void mainMenuOpensTheCatalogues()
    {
        QFETCH(QString, caption);
        QFETCH(QString, title);
        TestEnv env;
        // Stays empty if no window of this type opens, and the comparison at the end then fails.
        QString shown;
        whenModal<TfmBaseChildBrowse>([&](TfmBaseChildBrowse *w) {
            shown = w->windowTitle();
            w->reject();
        });
        const Opener open = Commands::standard().opener(caption);
        // A caption without an opener fails here, before the call.
        QVERIFY(open);
        open(env.context(), nullptr);
        QCOMPARE(shown, title);
    }
};

// Needs the moc include after it, because the Q_OBJECT class is defined in this source file.
CLINIC_TEST(CatalogueWindowsTest)
#include "CatalogueWindowsTest.moc"
