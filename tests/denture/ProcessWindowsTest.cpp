/*
 * Drives the windows for dental processing orders as a user would: the list, the editor and the
 * query. Each test fills a fresh TestEnv database, opens a window, types, clicks or calls its
 * handlers, and compares the grid, the record set, the stored rows or the messages collected by
 * the prompter. Pickers and the tooth chart are modal, so their answer is set up before the action
 * that opens them. Due dates and default dates are reckoned from the test clock, which stands at
 * 2024-03-05.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"

#include "denture/ProcessOrders.h"
#include "denture/ProcessPanels.h"
#include "denture/TfmYCJG_FIND.h"
#include "denture/TfmYCJGGL.h"
#include "denture/TfmYCJGGL_Edit.h"
#include "framework/AmountEdit.h"
#include "framework/DateBox.h"
#include "notation/TfmpicGen.h"
#include "OrderRows.h"

#include "framework/SumBarChart.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

using namespace WindowDriver;
using namespace OrderRows;
namespace PO = ProcessOrders;

// The order list, the order editor with its pickers and tooth chart, and the
// processing query with its searches, quick lists, due list and chart.
class ProcessWindowsTest : public QObject {
    Q_OBJECT

    static QString footer(GridView *grid, const QString &field)
    {
        return grid->footerText(grid->tableModel()->columnOfField(field));
    }
    static QString cell(GridView *grid, int record, const QString &field)
    {
        return grid->tableModel()->displayText(record, grid->tableModel()->columnOfField(field));
    }
    static QList<qint64> shownIds(RecordSet *rs)
    {
        // The IDs come in row order, so comparing them also checks the sorting.
        QList<qint64> out;
        for (int r = 0; r < rs->rowCount(); ++r)
            out << rs->value(r, QStringLiteral("ID")).toLongLong();
        return out;
    }
    // Answers the next picker: chooses the row with that ID, or closes it without choosing (id 0).
    static void answerPicker(qint64 id, QString *param = nullptr)
    {
        // A modal window holds up its caller until it closes, so this must be called before the
        // pick that opens it. The lambda runs after this function has returned: id and param are
        // captured by value, and the string behind param must live until the picker has been
        // answered.
        whenModal<TfmBaseChildBrowse>([id, param](TfmBaseChildBrowse *w) {
            if (param)
                *param = w->PickParam();
            if (id == 0) {
                w->reject();
                return;
            }
            // The result of locate() is not looked at, so id has to be a row that the picker
            // lists.
            w->ADOQueryMaster->locate(QStringLiteral("ID"), id);
            w->choose();
        });
    }

private slots:
    void listShowsAmountsTotalsAndDueMarks()
    {
        TestEnv env; // today: 2024-03-05
        // 2 pieces at 150 and 400 give 300 cost, 800 for the patient and 500 profit; 1 February
        // plus 7 days is the 8th, long past on 5 March. The other order costs more than the
        // patient pays, 250 - 300 = -50, so a loss is covered as well.
        QVariantMap late = priced(2, 150, 400, QDate(2024, 2, 1));
        late.insert(QStringLiteral("Process_Days"), 7);
        order(env.db, late);
        order(env.db, priced(1, 300, 250, QDate(2024, 3, 5)));
        auto w = openWindow<TfmYCJGGL>(env);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("义齿加工管理"));
        GridView *g = w->cxGridBrowse;
        // Newest first: the second order is on top.
        QCOMPARE(cell(g, 1, PO::kCostAmount), QStringLiteral("300.00"));
        QCOMPARE(cell(g, 1, PO::kPatientAmount), QStringLiteral("800.00"));
        QCOMPARE(cell(g, 1, PO::kProfit), QStringLiteral("500.00"));
        QCOMPARE(cell(g, 0, PO::kProfit), QStringLiteral("-50.00"));
        QCOMPARE(cell(g, 1, PO::kDueDate), QStringLiteral("2024-02-08"));
        QCOMPARE(cell(g, 1, PO::kDueState), QStringLiteral("已超期"));
        QCOMPARE(cell(g, 0, PO::kDueState), QStringLiteral("本周到期"));
        // The patient column counts the orders; the others add up: 2 + 1 pieces, 300 + 300 cost,
        // 800 + 250 for the patients and 500 - 50 profit.
        const QStringList totals{footer(g, PO::kPatientName), footer(g, QStringLiteral("Process_Count")),
                                 footer(g, PO::kCostAmount), footer(g, PO::kPatientAmount), footer(g, PO::kProfit)};
        QCOMPARE(totals, (QStringList{QStringLiteral("计数: 2"), QStringLiteral("3"), QStringLiteral("600.00"),
                                      QStringLiteral("1050.00"), QStringLiteral("450.00")}));
    }

    void emptyListHasNothingToChangeOrShow()
    {
        TestEnv env;
        auto w = openWindow<TfmYCJGGL>(env);
        // There is no row to edit, so the action must stop at its message. The whole list of
        // messages is compared, so a second one would fail too.
        w->nEdit->trigger();
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("目前还没有记录,请先添加记录!")});
    }

    void editorStoresAnOrderChosenWithPickers()
    {
        TestEnv env;
        const qint64 lab1 = laboratory(env.db, QStringLiteral("华美义齿"));
        const qint64 lab2 = laboratory(env.db, QStringLiteral("精工义齿"));
        const qint64 zhang = doctor(env.db, QStringLiteral("张华"), QStringLiteral("zh"));
        const qint64 li = doctor(env.db, QStringLiteral("李四"), QStringLiteral("ls"));
        const qint64 crown = object(env.db, QStringLiteral("烤瓷冠"), QStringLiteral("kcg"));
        const qint64 a2 = shade(env.db, QStringLiteral("A2"), QStringLiteral("a2"));
        const qint64 wang = patient(env.db, QStringLiteral("王芳"), QStringLiteral("wf"));
        patient(env.db, QStringLiteral("李明"), QStringLiteral("lm"));

        // The text joins mode, table and record with hyphens: here a new order without an ID, in
        // the tooth chart test "Browse" with the ID of a stored one.
        auto e = openRecord<TfmYCJGGL_Edit>(env, QStringLiteral("Add-Oral_Process-none"));
        QVERIFY(e);
        QString param;
        answerPicker(lab2, &param);
        e->pickLaboratory();
        // Nothing is chosen yet, so the part after the hyphen is empty; once a laboratory is set,
        // its ID stands there.
        QCOMPARE(param, QStringLiteral("Uint_sp-"));
        QCOMPARE(e->fUnit.name->text(), QStringLiteral("精工义齿"));
        // Opened on the laboratory chosen; closed without choosing, it keeps it.
        answerPicker(0, &param);
        e->pickLaboratory();
        QCOMPARE(param, QStringLiteral("Uint_sp-%1").arg(lab2));
        QCOMPARE(e->fUnit.edit->text(), QString::number(lab2));
        QCOMPARE(e->fUnit.name->text(), QStringLiteral("精工义齿"));
        answerPicker(lab1);
        e->pickLaboratory();

        answerPicker(zhang, &param);
        e->pickDoctor();
        QCOMPARE(param, QStringLiteral("Medical_sp-"));
        // Both pickDoctor() and pickTakeMan() are answered from the doctor records, so a different
        // doctor is chosen here to tell the two stored columns apart.
        answerPicker(li);
        e->pickTakeMan();
        answerPicker(crown, &param);
        e->pickObject();
        QCOMPARE(param, QStringLiteral("obj_sp-"));
        answerPicker(a2, &param);
        e->pickShade();
        QCOMPARE(param, QStringLiteral("color_sp-"));
        answerPicker(0);
        e->pickShade();

        // The patient: found by initials, taken by a click, the panel closed by a double-click.
        e->fPatient.button->click();
        QVERIFY(e->pnlPatient->isVisible());
        // The initials are stored as wf, so the search ignores case. 李明 with lm drops out, which
        // leaves one row.
        typeText(e->pnlPatient->edtSearch, QStringLiteral("WF"));
        QCOMPARE(e->pnlPatient->patients->rowCount(), 1);
        QTreeView *pv = e->pnlPatient->grid->view();
        pv->doItemsLayout();
        // The view shows the group model, so the record number has to be turned into one of that
        // model's indexes.
        const QModelIndex first = e->pnlPatient->grid->groupModel()->indexOfRecord(0);
        QTest::mouseClick(pv->viewport(), Qt::LeftButton, {}, pv->visualRect(first).center());
        QCOMPARE(e->fPatient.name->text(), QStringLiteral("王芳"));
        QVERIFY(e->pnlPatient->isVisible());
        QVERIFY(doubleClickRecord(e->pnlPatient->grid, 0));
        QVERIFY(!e->pnlPatient->isVisible());

        typeInto(e->edtDays, QStringLiteral("7"));
        typeInto(e->edtCount, QStringLiteral("2"));
        typeInto(e->edtPrice, QStringLiteral("150"));
        typeInto(e->edtPatientPrice, QStringLiteral("400"));
        QVERIFY(e->saveClicked());
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("数据已经成功保存!")});

        QSqlQuery q = env.db.query(QStringLiteral(
            "SELECT Process_Patient, Process_Unit, Process_Medical, Process_TakeMan, Process_object, Process_Color, "
            "Process_Days, Process_Count, Process_Price, Process_PatientPrice, Process_Date FROM Oral_Process"));
        QVERIFY(q.next());
        QCOMPARE((QList<qint64>{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                                q.value(3).toLongLong(), q.value(4).toLongLong(), q.value(5).toLongLong(),
                                q.value(6).toLongLong(), q.value(7).toLongLong()}),
                 (QList<qint64>{wang, lab1, zhang, li, crown, a2, 7, 2}));
        QCOMPARE(q.value(8).toDouble(), 150.0);
        QCOMPARE(q.value(9).toDouble(), 400.0);
        // The order date was not typed: a new order starts with the clock's today. Converting
        // first keeps the comparison independent of the form in which the driver returns the date.
        QCOMPARE(RecordSet::convert(q.value(10), ColumnType::DateTime).toDateTime().date(), env.clock.today());
        QVERIFY(!q.next());
        // Due a week after today, shown beside the dates.
        QCOMPARE(e->lblDue->text(), QStringLiteral("2024-03-12"));
    }

    // The amount and day boxes hold what was typed or say what is wrong: a
    // minus price is not 0.00, minus days are not days, and nothing is stored.
    void editorRefusesWhatIsNotAnAmount_data()
    {
        // box holds the object name by which the test finds the edit, so renaming a box in the
        // window means renaming it here.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("a minus price") << "edtPrice" << "-150" << "成本价不能是负数!";
        QTest::newRow("a minus patient price") << "edtPatientPrice" << "-150" << "对患者价格不能是负数!";
        QTest::newRow("three decimals") << "edtPatientPrice" << "12.345" << "对患者价格最多只能有两位小数!";
        QTest::newRow("minus days") << "edtDays" << "-3" << "需要天数不能是负数!";
        QTest::newRow("days with a letter") << "edtDays" << "7d" << "需要天数中的\"7d\"不是有效的整数!";
        QTest::newRow("half a piece") << "edtCount" << "1.5" << "加工件数必须是整数!";
        // 99999999999 does not fit in 32 bits either. The message must name the limit of 99999, so
        // the value may not wrap round to some other number before it is checked.
        QTest::newRow("too many pieces") << "edtCount" << "99999999999" << "加工件数不能大于99999!";
    }

    void editorRefusesWhatIsNotAnAmount()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestEnv env;
        auto e = openRecord<TfmYCJGGL_Edit>(env, QStringLiteral("Add-Oral_Process-none"));
        QVERIFY(e);
        // A good price goes in first, so that the box under test is the only one in the wrong; the
        // rows for edtPrice type over it.
        typeInto(e->edtPrice, QStringLiteral("150"));
        auto *edit = e->findChild<AmountEdit *>(box);
        typeInto(edit, typed);
        QVERIFY(!e->saveClicked());
        QCOMPARE(env.prompter.texts_(), QStringList{message});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Oral_Process")).toInt(), 0);
        // Put right, the order is stored as shown; an emptied box stores nothing.
        typeInto(edit, QStringLiteral("3"));
        // In the patient price rows this also removes the 3 just typed, so those rows end with the
        // box empty, while the others keep the 3 in theirs.
        typeInto(e->edtPatientPrice, QString());
        QVERIFY(e->saveClicked());
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Process_Days, Process_Count, Process_Price, Process_PatientPrice "
                                                  "FROM Oral_Process"));
        QVERIFY(q.next());
        for (int i = 0; i < 4; ++i) {
            // The names follow the columns of the SELECT, as i picks one from each. fromStore()
            // turns the stored value into the form that value() has, so an empty box can be
            // compared in the same way as an amount.
            const char *names[] = {"edtDays", "edtCount", "edtPrice", "edtPatientPrice"};
            auto *shown = e->findChild<AmountEdit *>(QString::fromLatin1(names[i]));
            QCOMPARE(shown->rule().fromStore(q.value(i)), shown->value());
        }
    }

    void toothChartTakesSymbolsAndTerms()
    {
        TestEnv env;
        // A category with parent ID 0 is a top one. The term hangs on the lower category, so
        // choosing the top one finds it only if the categories below are searched too.
        const qint64 fixed = env.db.insertRow(QStringLiteral("Oral_Description_Type"),
                                              {{QStringLiteral("Shop_TypeName"), QStringLiteral("修复")}, {QStringLiteral("Shop_TypeParentID"), 0}});
        const qint64 crowns = env.db.insertRow(QStringLiteral("Oral_Description_Type"),
                                               {{QStringLiteral("Shop_TypeName"), QStringLiteral("冠")}, {QStringLiteral("Shop_TypeParentID"), fixed}});
        env.db.insertRow(QStringLiteral("zy_Description"), {{QStringLiteral("type_id"), crowns}, {QStringLiteral("type_Description"), QStringLiteral("全瓷冠")}});

        auto e = openRecord<TfmYCJGGL_Edit>(env, QStringLiteral("Add-Oral_Process-none"));
        whenModal<TfmpicGen>([](TfmpicGen *g) {
            g->toothButton(ToothSymbols::zs, 6)->click();
            g->btnOK->click();
        });
        e->btnSymbol->click();
        // The term panel: the top category lists the terms of the one below it.
        e->btnTerm->click();
        QVERIFY(e->pnlTerms->isVisible());
        e->pnlTerms->tvType->setCurrentItem(e->pnlTerms->tvType->topLevelItem(0));
        QCOMPARE(e->pnlTerms->terms->rowCount(), 1);
        QVERIFY(doubleClickRecord(e->pnlTerms->grid, 0));
        QVERIFY(!e->pnlTerms->isVisible());
        QVERIFY(e->saveClicked());
        QCOMPARE(env.prompter.texts_(),
                 (QStringList{QStringLiteral("本术语已经成功插入!"), QStringLiteral("数据已经成功保存!")}));
        const qint64 id = e->ADOQueryMaster->currentId();
        e->close();

        // Shown again from the store: the symbol picture and the term.
        env.prompter.clear();
        auto b = openRecord<TfmYCJGGL_Edit>(env, QStringLiteral("Browse-Oral_Process-%1").arg(id));
        const QString html = b->reChart->toHtml();
        QVERIFY(b->reChart->toPlainText().contains(QStringLiteral("全瓷冠")));
        QVERIFY(html.contains(QStringLiteral("<img")));
        QVERIFY(b->reChart->isReadOnly());
        // Nothing goes into a chart that is not being edited.
        b->insertTerm(QStringLiteral("烤瓷冠"));
        // No answer is set up for the chart window here: the click must end in the message without
        // opening it.
        b->btnSymbol->click();
        QCOMPARE(env.prompter.texts_(),
                 (QStringList{QStringLiteral("错误信息:光标可能不在编辑区域!"),
                              QStringLiteral("错误信息:光标可能不在编辑区域,\n牙位图不在编辑状态,请先点击\"修改\"。")}));
        QVERIFY(!b->reChart->toPlainText().contains(QStringLiteral("烤瓷冠")));
        QVERIFY(b->editClicked());
        // Only the chart changed: leaving asks first.
        b->reChart->textCursor().insertText(QStringLiteral("补"));
        // The cursor writes straight into the document without a key press, and the record must
        // still count as modified.
        QVERIFY(b->ADOQueryMaster->isModified());
    }

    void queryInstantSearchesAndTheirBoxes()
    {
        TestEnv env;
        // 张华 and 赵红 share the initials zh, so a search for these must find the orders of both.
        const qint64 zhang = doctor(env.db, QStringLiteral("张华"), QStringLiteral("zh"));
        const qint64 zhao = doctor(env.db, QStringLiteral("赵红"), QStringLiteral("zh"));
        const qint64 li = doctor(env.db, QStringLiteral("李四"), QStringLiteral("ls"));
        const qint64 wang = patient(env.db, QStringLiteral("王芳"), QStringLiteral("wf"));
        auto add = [&](qint64 medical, qint64 takeMan, const QDate &d, const QVariant &pat = {}) {
            return order(env.db, {{QStringLiteral("Process_Medical"), medical}, {QStringLiteral("Process_TakeMan"), takeMan},
                                  {QStringLiteral("Process_Date"), d}, {QStringLiteral("Process_Patient"), pat}});
        };
        const qint64 o1 = add(zhang, li, QDate(2024, 3, 1), wang);
        const qint64 o2 = add(zhao, li, QDate(2024, 1, 10));
        const qint64 o3 = add(li, zhang, QDate(2024, 3, 4));
        auto w = openWindow<TfmYCJG_FIND>(env);
        QVERIFY(w);
        RecordSet *rs = w->ADOQueryMaster;
        // Newest first goes by ID: o2 from January stands above o1 from March. o2 is also older
        // than the From date checked below, so the opening list is not limited by the dates.
        QCOMPARE(shownIds(rs), (QList<qint64>{o3, o2, o1}));
        QVERIFY(w->cbInstant->isChecked());
        // 30 days before the clock's today: 5 back to 29 February, then 25 more to the 4th.
        QCOMPARE(w->dtFrom->date(), QDate(2024, 2, 4));

        w->edtDoctor->setFocus();
        typeText(w->edtDoctor, QStringLiteral("zh"));
        QCOMPARE(shownIds(rs), (QList<qint64>{o2, o1}));
        // Entering another box empties this one.
        w->edtTakeMan->setFocus();
        QVERIFY(w->edtDoctor->text().isEmpty());
        typeText(w->edtTakeMan, QStringLiteral("张"));
        QCOMPARE(shownIds(rs), QList<qint64>{o3});

        // Without "即时查询" typing and dates change nothing.
        w->cbInstant->setChecked(false);
        typeText(w->edtTakeMan, QStringLiteral("x"));
        w->dtFrom->setDate(QDate(2023, 1, 1));
        QCOMPARE(shownIds(rs), QList<qint64>{o3});
        w->cbInstant->setChecked(true);
        w->dtTo->setDate(QDate(2024, 3, 1));
        // The From date set while instant search was off counts now: 2023-01-01 to 2024-03-01
        // covers o2 and, because the end day is included, o1. o3 of 4 March falls out.
        QCOMPARE(shownIds(rs), (QList<qint64>{o2, o1}));

        // "查询 &A" answers the patient box by name or initials; "全部显示 &Q" lists all.
        w->edtPatient->setFocus();
        typeText(w->edtPatient, QStringLiteral("王"));
        QCOMPARE(shownIds(rs), (QList<qint64>{o2, o1})); // typing there searches nothing
        w->btnQuery->click();
        QCOMPARE(shownIds(rs), QList<qint64>{o1});
        w->btnShowAll->click();
        QCOMPARE(shownIds(rs), (QList<qint64>{o3, o2, o1}));
        QVERIFY(w->edtPatient->text().isEmpty());

        // A patient picked in the panel.
        w->btnFindPatient->click();
        QVERIFY(w->pnlPatient->isVisible());
        QVERIFY(doubleClickRecord(w->pnlPatient->grid, 0));
        QCOMPARE(shownIds(rs), QList<qint64>{o1});
        QVERIFY(env.prompter.log.isEmpty());
    }

    void laboratoryAndDoctorQuickLists()
    {
        TestEnv env;
        const qint64 lab = laboratory(env.db, QStringLiteral("华美义齿"));
        const qint64 doc = doctor(env.db, QStringLiteral("张华"), QStringLiteral("zh"));
        auto add = [&](const QVariant &unit, const QDate &d) {
            return order(env.db, {{QStringLiteral("Process_Unit"), unit}, {QStringLiteral("Process_Medical"), doc},
                                  {QStringLiteral("Process_Date"), d}});
        };
        // Three orders are from May 2011 and one is from June, so the month is tested; one of the
        // May orders has no laboratory, which tells the laboratory list from the doctor list.
        const qint64 may1 = add(lab, QDate(2011, 5, 3));
        add(lab, QDate(2011, 6, 3));
        const qint64 may2 = add(lab, QDate(2011, 5, 28));
        const qint64 noLab = add(QVariant(), QDate(2011, 5, 20));
        auto w = openWindow<TfmYCJG_FIND>(env);
        QCOMPARE(w->lbUnits->count(), 1);
        QCOMPARE(w->lbUnits->item(0)->text(), QStringLiteral("%1_华美义齿").arg(lab));
        QCOMPARE(w->lbDoctors->item(0)->text(), QStringLiteral("%1_张华").arg(doc));
        // The years follow the data; the current year is chosen.
        QCOMPARE(w->cbYear->count(), 2);
        // The two entries are 2011 from the orders and 2024, which is offered although no order
        // falls in it.
        QCOMPARE(w->cbYear->currentText(), QStringLiteral("2024"));
        QCOMPARE(w->cbMonth->currentText(), QStringLiteral("3"));

        w->cbYear->setCurrentIndex(w->cbYear->findText(QStringLiteral("2011")));
        // Index 4 is May, as the months start with January at 0.
        w->cbMonth->setCurrentIndex(4);
        w->unitChosen(w->lbUnits->item(0));
        QCOMPARE(shownIds(w->ADOQueryMaster), (QList<qint64>{may2, may1}));
        w->doctorChosen(w->lbDoctors->item(0));
        // noLab counts for the doctor and stands first for its higher ID, although the 20th lies
        // before the 28th.
        QCOMPARE(shownIds(w->ADOQueryMaster), (QList<qint64>{noLab, may2, may1}));

        // A laboratory added elsewhere appears after "[刷新加工厂信息]".
        const qint64 added = laboratory(env.db, QStringLiteral("精工义齿"));
        emit w->lnkRefreshUnits->linkActivated(QStringLiteral("refresh"));
        QCOMPARE(w->lbUnits->count(), 2);
        QCOMPARE(w->lbUnits->item(1)->text(), QStringLiteral("%1_精工义齿").arg(added));
    }

    void dueListWithTheClock()
    {
        TestEnv env; // Tuesday 2024-03-05
        auto add = [&](const QDate &d, int days, const QVariant &finished = {}) {
            return order(env.db, {{QStringLiteral("Process_Date"), d}, {QStringLiteral("Process_Days"), days},
                                  {QStringLiteral("Process_FinishDate"), finished}});
        };
        // 20 February plus 10 days is 1 March in a leap year, before today. 4 March plus 6 is
        // Sunday the 10th, the last day of this week; plus 7 is Monday the 11th, outside it. The
        // finished order has the same date and days as the overdue one, so its finish date alone
        // keeps it out.
        const qint64 overdue = add(QDate(2024, 2, 20), 10);
        add(QDate(2024, 2, 20), 10, QDate(2024, 3, 1)); // finished
        const qint64 sunday = add(QDate(2024, 3, 4), 6);
        add(QDate(2024, 3, 4), 7); // next Monday
        auto w = openWindow<TfmYCJG_FIND>(env);
        w->btnDue->click();
        // The overdue order comes first here, although the other lists put the newest ID on top.
        QCOMPARE(shownIds(w->ADOQueryMaster), (QList<qint64>{overdue, sunday}));
        QCOMPARE(cell(w->cxGridBrowse, 0, PO::kDueState), QStringLiteral("已超期"));
        QCOMPARE(cell(w->cxGridBrowse, 1, PO::kDueState), QStringLiteral("本周到期"));
    }

    void chartSumsEqualTheGridFooters()
    {
        TestEnv env;
        const qint64 lab1 = laboratory(env.db, QStringLiteral("华美义齿"));
        const qint64 lab2 = laboratory(env.db, QStringLiteral("精工义齿"));
        const qint64 zhang = doctor(env.db, QStringLiteral("张华"), QStringLiteral("zh"));
        const qint64 li = doctor(env.db, QStringLiteral("李四"), QStringLiteral("ls"));
        auto add = [&](const QVariant &unit, qint64 medical, int count, double price, double patientPrice, const QDate &d) {
            QVariantMap v = priced(count, price, patientPrice, d);
            v.insert(QStringLiteral("Process_Unit"), unit);
            v.insert(QStringLiteral("Process_Medical"), medical);
            order(env.db, v);
        };
        // The profits are 500.00, 1.80, -50.00 and 39.50, together 491.30. The set holds a loss,
        // an order without a laboratory, and prices such as 0.1 and 0.7 that have no exact binary
        // form, so that rounding errors in the sums would show.
        add(lab1, zhang, 2, 150, 400, QDate(2024, 3, 1));
        add(lab1, li, 3, 0.1, 0.7, QDate(2024, 3, 2));
        add(lab2, li, 1, 300, 250, QDate(2024, 1, 2));
        add(QVariant(), zhang, 1, 80.5, 120, QDate(2024, 3, 3));
        auto w = openWindow<TfmYCJG_FIND>(env);
        GridView *g = w->cxGridBrowse;
        const int profit = g->tableModel()->columnOfField(PO::kProfit);
        w->pcPages->setCurrentIndex(1);
        QVERIFY(w->chartView->isVisible());

        // Each bar equals its group's footer, and the bars add up to the total.
        auto check = [&](const QString &totalText, int groups) {
            QHash<QString, QString> footers; // group label -> profit footer
            QString label;
            GroupModel *m = g->groupModel();
            // A group line comes before its footer, so the label kept from the last group line
            // belongs to the footer that follows.
            for (const GroupModel::Line &line : m->lines()) {
                if (line.kind == GroupModel::RowKind::Group)
                    label = m->lineGroupText(line);
                else if (line.kind == GroupModel::RowKind::Footer)
                    footers.insert(label, m->lineFooterText(line, profit));
            }
            QCOMPARE(footers.size(), groups);
            QCOMPARE(w->chartSums().size(), groups);
            qint64 all = 0;
            for (const PO::GroupSum &s : w->chartSums()) {
                all += s.fen;
                // The group line wraps the label in other text, so the key is found by the label
                // together with the characters on both sides of it; these keep a short label from
                // matching inside a longer one. Without a match the key is empty, and the next
                // check reports the label.
                const QString key = footers.keys().filter(QStringLiteral(": ") + s.label + QStringLiteral("  (")).value(0);
                QVERIFY2(!key.isEmpty(), qPrintable(s.label));
                QCOMPARE(footers.value(key), GridFormat::sumText(s.fen, ColumnType::Double, QStringLiteral("0.00")));
            }
            // s.fen is a whole number, so the bars add up without rounding on the way; the total
            // must equal the grid's own footer too.
            QCOMPARE(GridFormat::sumText(all, ColumnType::Double, QStringLiteral("0.00")), totalText);
            QCOMPARE(g->footerText(profit), totalText);
        };
        w->findChild<QPushButton *>(QStringLiteral("btnByUnit"))->click();
        QCOMPARE(w->chartField(), PO::kUnitName);
        // By laboratory: 500.00 + 1.80 = 501.80, then -50.00, and 39.50 for the order without one,
        // which forms a group of its own.
        check(QStringLiteral("491.30"), 3);
        w->findChild<QPushButton *>(QStringLiteral("btnByDoctor"))->click();
        // By doctor: 张华 has 500.00 + 39.50 = 539.50 and 李四 1.80 - 50.00 = -48.20; the total stays
        // the same.
        check(QStringLiteral("491.30"), 2);
        // Limited to the order dates: the grid and the chart drop the January order.
        w->dtStatFrom->setDate(QDate(2024, 2, 1));
        w->cbDateLimit->setChecked(true);
        // Without the loss of 50.00 from 2 January the total rises to 541.30; 李四 keeps an order
        // with 1.80, so there are still two groups.
        check(QStringLiteral("541.30"), 2);
        // The group footer: rows under 加工单位, the label under 患者.
        GroupModel *m = g->groupModel();
        const QModelIndex group = m->index(0, 0);
        // The footer is the last child of its group, below the orders.
        const QModelIndex foot = m->index(m->rowCount(group) - 1, 0, group);
        QCOMPARE(m->data(foot.siblingAtColumn(g->tableModel()->columnOfField(PO::kPatientName))).toString(), QStringLiteral(" 统计栏"));
        QVERIFY(m->data(foot.siblingAtColumn(g->tableModel()->columnOfField(PO::kUnitName))).toString().startsWith(QStringLiteral("计数:")));
        // Three orders are left by the date limit, and the bottom footer counts them under the
        // same label as the group footers.
        QCOMPARE(g->footerText(g->tableModel()->columnOfField(PO::kPatientName)), QStringLiteral(" 统计栏: 3"));

        // Back on "常规查询" the grid is flat again.
        w->pcPages->setCurrentIndex(0);
        // Leaving the page has to take off the grouping as well as hide the chart, or the plain
        // query would go on showing group lines.
        QVERIFY(!g->isGrouped());
        QVERIFY(!w->chartView->isVisible());
    }
};

CLINIC_TEST(ProcessWindowsTest)
#include "ProcessWindowsTest.moc"
