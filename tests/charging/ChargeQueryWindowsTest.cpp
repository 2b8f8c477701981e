/*
 * Drives the charge query windows through simulated typing, clicks and menu actions, and checks
 * both what they show and what the database then holds. Each test that opens a window builds its
 * own TestEnv, stores its bills there first and only then opens the window, because the opening
 * search already has to find them. Expected lists are compared as whole columns, so a missing,
 * extra or misplaced row fails. Message boxes are answered from a scripted queue, so an answer
 * must be queued before the action that asks, and the prompter's log shows afterwards what was
 * said.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"
#include "charging/QueryFixture.h"

#include "app/Commands.h"
#include "charging/Bills.h"
#include "charging/ChargeQueryParts.h"
#include "charging/GroupSumChart.h"
#include "charging/TfmHzSf.h"
#include "charging/TfmSF_Find.h"
#include "charging/TfmZCFind.h"
#include "charging/Tfmhz_cwwlUniot.h"
#include "common/FloatingPanel.h"
#include "framework/AmountEdit.h"
#include "framework/WidgetPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfDocument>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace WindowDriver;

namespace {

// Reads by row number instead of stepping through the set, so the current row, on which deleting
// and editing depend, is not moved by the helper. A null value comes out as an empty string, and
// an empty set as an empty list.
QStringList column(RecordSet *rs, const QString &field)
{
    QStringList out;
    for (int r = 0; r < rs->rowCount(); ++r)
        out << rs->value(r, field).toString();
    return out;
}

// The clinic of these tests on 2024-03-05: a simple bill of 张三 by 王建国
// (03-01, 200 paid in full), an itemised bill of 李四 by 李明华 (03-02, 200 due,
// 150 paid) and an old bill of 赵五 by 王建国 (01-21, 50 due, nothing paid).
QueryClinic sample(TestEnv &env)
{
    QueryClinic c(env);
    // The two amounts after the date are due and paid; a line is item, price and quantity. The
    // empty quantities make B1 a simple bill, while B2 reaches its 200 as 100 times 2.
    c.bill(QStringLiteral("B1"), c.zhang, c.drWang, QDate(2024, 3, 1), 200, 200, {{c.clean, 120, {}}, {c.fill, 80, {}}});
    c.bill(QStringLiteral("B2"), c.li, c.drLi, QDate(2024, 3, 2), 200, 150, {{c.pull, 100, 2}});
    c.bill(QStringLiteral("B3"), c.zhao, c.drWang, QDate(2024, 1, 21), 50, 0, {{c.fill, 50, 1}});
    return c;
}

} // namespace

// The charge query windows as the front desk and the manager use them: the
// searches, the statistics with their chart, deleting and correcting bills,
// and a patient's statement.
class ChargeQueryWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void commandsOpenTheQueryWindows()
    {
        // The caption is also the failure message, so a missing command is named in the test
        // output.
        for (const char *caption : {"收费管理", "收费信息查询", "明细收费查询", "主表/明细表查询", "单个患者收费查询"})
            QVERIFY2(Commands::standard().has(QString::fromUtf8(caption)), caption);
    }

    void lineQueries()
    {
        TestEnv env;
        QueryClinic c = sample(env);
        auto w = openWindow<TfmSF_Find>(env);
        QVERIFY(w);
        // B3 lies 44 days before the test's today, so the opening search must leave it out.
        RecordSet *rs = w->ADOQueryMaster;
        // The last thirty days, as the date boxes show.
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList({"B1", "B1", "B2"}));
        // Counts lines, not bills: two of B1 and one of B2.
        QCOMPARE(w->cxGridBrowse->footerText(0), QStringLiteral("计数:3"));
        // Only B2 contributes, 100 times 2. The lines of B1 have no amount and add nothing,
        // although that bill is worth 200 too.
        QCOMPARE(w->cxGridBrowse->footerText(7), QStringLiteral("200.00"));
        // A simple bill's lines show their items without quantity or amount.
        QCOMPARE(column(rs, QStringLiteral("Item_Name")), QStringList({"洁牙", "补牙", "拔牙"}));
        QVERIFY(rs->value(0, QStringLiteral("Amount")).isNull());

        // Sets up a leftover search: 张 and lmh together would match nothing, as 张三 was billed by
        // 王建国. Finding B2 therefore proves that typing in one box drops what stood in the other.
        w->edtName->setText(QStringLiteral("张"));
        typeText(w->edtDoctor, QStringLiteral("lmh"));
        QVERIFY(w->edtName->text().isEmpty());
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList({"B2"}));
        // Without 即时查询 typing searches nothing.
        w->cbInstant->setChecked(false);
        // zs would find the two lines of B1, so the list staying at B2 shows that no search ran.
        typeText(w->edtInitials, QStringLiteral("zs"));
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList({"B2"}));

        QTest::mouseClick(w->btnAll, Qt::LeftButton);
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList({"B1", "B1", "B2", "B3"}));
        // The day buttons still search with 即时查询 off. No bill is dated 2024-03-04, hence the empty
        // result.
        QTest::mouseClick(w->btnYesterday, Qt::LeftButton);
        QCOMPARE(w->dtFrom->date(), QDate(2024, 3, 4));
        QCOMPARE(rs->rowCount(), 0);

        // The doctor quick list: his lines of the chosen month (the years come from the data).
        QCOMPARE(w->cbYear->itemText(0), QStringLiteral("2024"));
        QCOMPARE(w->cbYear->currentText(), QStringLiteral("2024"));
        QCOMPARE(w->lbDoctors->item(0)->text(), QString::number(c.drWang) + QStringLiteral("_王建国"));
        // The zs typed above is still in the box and is removed before the quick list is tried.
        w->edtInitials->clear();
        w->cbMonth->setCurrentIndex(0);
        // Row 0 was just checked to be 王建国. He also has B1 in March, so getting B3 alone shows
        // that the month chosen, January, is applied.
        w->doctorClicked(0);
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList({"B3"}));
        // An empty result is no reason for a message: none of the searches above may have
        // prompted.
        QCOMPARE(env.prompter.log.size(), 0);
    }

    void statisticsChartFollowsTheGrid()
    {
        TestEnv env;
        // The returned clinic is not needed here; the bills stay in the database of env.
        sample(env);
        auto w = openWindow<TfmSF_Find>(env);
        // Widens the list beyond the last thirty days so that B3 is counted; without it 王建国 would
        // have no amount at all.
        w->showAllLines();
        w->tabs->setCurrentIndex(1);
        QVERIFY(w->chart->isVisible());
        QTest::mouseClick(w->btnByDoctor, Qt::LeftButton);
        QCOMPARE(w->chart->groupField(), QStringLiteral("Doctor_Name"));
        // Each bar is its group's 金额 footer.
        auto footers = [&w] {
            // Walks the grouped grid from top to bottom and remembers the latest group row, so a
            // footer is filed under the group it closes. The group's name is cut out of the row
            // text between " : " and the two spaces with a bracket that follow it. Column 7 is the
            // amount column whose footer the line search test reads as well.
            QMap<QString, QString> out;
            const GroupModel *gm = w->cxGridBrowse->groupModel();
            QString group;
            for (const GroupModel::Line &ln : gm->lines()) {
                if (ln.kind == GroupModel::RowKind::Group)
                    group = gm->lineGroupText(ln).section(QStringLiteral(" : "), 1).section(QStringLiteral("  ("), 0, 0);
                else if (ln.kind == GroupModel::RowKind::Footer)
                    out[group] = gm->lineFooterText(ln, 7);
            }
            return out;
        };
        auto bars = [&w] {
            // Turns the sums into two-decimal text so that they compare directly with the footers.
            // As both sides are maps, the order of the bars is not part of the check.
            QMap<QString, QString> out;
            for (const auto &[label, fen] : w->chart->sums())
                out[label] = Money::text2(fen);
            return out;
        };
        // 王建国 gets only the 50 of B3, because the lines of his simple bill B1 carry no amount; 李明华
        // gets 100 times 2 from B2.
        const QMap<QString, QString> expected{{"王建国", "50.00"}, {"李明华", "200.00"}};
        QCOMPARE(footers(), expected);
        QCOMPARE(bars(), expected);
        // A filter and another grouping: the chart follows both.
        w->tabs->setCurrentIndex(0);
        // Leaves only 李四's B2, so one group remains under either grouping. Leaving the statistics
        // tab drops the grouping, which is why a group button is clicked again after returning.
        typeText(w->edtName, QStringLiteral("李"));
        w->tabs->setCurrentIndex(1);
        QTest::mouseClick(w->btnBySource, Qt::LeftButton);
        QCOMPARE(footers(), (QMap<QString, QString>{{"网络", "200.00"}}));
        QCOMPARE(bars(), footers());
        // Printed, the chart follows the grid on a page of its own; the first tab prints the grid alone.
        auto pages = [&w, &env](const QString &name) {
            // Prints into a PDF in the test's own directory and reads it back, since the page
            // count is what tells whether the chart was printed.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(env.path(name));
            w->printTo(&printer);
            QPdfDocument doc;
            doc.load(env.path(name));
            return doc.pageCount();
        };
        QCOMPARE(pages(QStringLiteral("stats.pdf")), 2);
        // Back on the first tab the groups go and the chart hides.
        w->tabs->setCurrentIndex(0);
        QVERIFY(!w->cxGridBrowse->isGrouped());
        QVERIFY(!w->chart->isVisible());
        QCOMPARE(pages(QStringLiteral("plain.pdf")), 1);
    }

    void deleteWholeBill()
    {
        TestEnv env;
        QueryClinic c = sample(env);
        // 300 paid in and 200 taken out for B1 leave 100. The deduction row is tied to the bill by
        // its number in Yfk_ysdj, which is how deleting the bill can find it.
        AdvanceAccount(env.db, env.clock).recharge(c.zhang, Money::fromDouble(300), QStringLiteral("现金"), {}, {});
        env.db.insertRow(QStringLiteral("Oral_Ysk"), {{QStringLiteral("Hz_ID"), c.zhang},
                                                      {QStringLiteral("Yfk_zc"), 200.0},
                                                      {QStringLiteral("Yfk_ysdj"), QStringLiteral("B1")}});
        auto w = openWindow<TfmSF_Find>(env);
        RecordSet *rs = w->ADOQueryMaster;
        // Deleting acts on the current row, so B1 must be made current first.
        QVERIFY(rs->locate(QStringLiteral("Charge_dh"), QStringLiteral("B1")));
        env.prompter.buttons.enqueue(PromptButton::Cancel);
        w->nDel->trigger();
        // After Cancel all three lines are still there.
        QCOMPARE(rs->rowCount(), 3);
        env.prompter.buttons.enqueue(PromptButton::Ok);
        w->nDel->trigger();
        // Entry 0 of the log is the question that was cancelled, so the confirmed one is entry 1.
        QCOMPARE(env.prompter.log.at(1).text, QStringLiteral("您确认要删除单号为B1记录吗?该单号可能关联多笔收费记录!"));
        QCOMPARE(env.prompter.log.at(1).title, QStringLiteral("删除确认"));
        QCOMPARE(env.prompter.last(), QStringLiteral("记录删除成功!"));
        // One confirmation removes both lines of B1, because the delete goes by bill number and
        // not by line.
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList({"B2"}));
        // Back at the full 300: the deduction of 200 went together with the bill it had paid.
        QCOMPARE(BillStore::advanceBalance(env.db, c.zhang), Money::fromDouble(300));
        // Without the delete right nothing is asked and nothing goes.
        w->CanDelete = false;
        env.prompter.clear();
        w->nDel->trigger();
        QCOMPARE(env.prompter.texts_(), QStringList{"您没有删除数据的权限。请与管理员联系!"});
        QCOMPARE(rs->rowCount(), 1);
    }

    void billQueriesAndCorrection()
    {
        TestEnv env;
        QueryClinic c = sample(env);
        auto w = openWindow<TfmZCFind>(env);
        QVERIFY(w);
        RecordSet *rs = w->ADOQueryMaster;
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList({"B1", "B2"}));
        // The lines below follow the current bill.
        QCOMPARE(column(w->qyLines, QStringLiteral("Item_Name")), QStringList({"洁牙", "补牙"}));
        // Moving the current row is enough to reload the lower grid; no search is repeated.
        rs->setCurrentRow(1);
        QCOMPARE(column(w->qyLines, QStringLiteral("Item_Name")), QStringList({"拔牙"}));
        QCOMPARE(w->gridLines->footerText(4), QStringLiteral("200.00"));
        // 只列出欠费记录: 200/200 goes, 200/150 stays owing 50.
        w->cbArrears->setChecked(true);
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList({"B2"}));
        QCOMPARE(rs->value(0, QStringLiteral("Owed")).toDouble(), 50.0);
        w->cbArrears->setChecked(false);
        QTest::mouseClick(w->btnToday, Qt::LeftButton);
        QCOMPARE(rs->rowCount(), 0);
        w->nAll->trigger();
        // This window lists by date, so B3 of January comes first.
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList({"B3", "B1", "B2"}));
        w->tabs->setCurrentIndex(1);
        // Moves the start of the month range back so that January is included in the statistics.
        w->dtMonthFrom->setDate(QDate(2024, 1, 1));
        QTest::mouseClick(w->btnByMonth, Qt::LeftButton);
        QCOMPARE(w->chart->groupField(), QStringLiteral("YearMonth"));
        // The sums are payments in fen, not amounts due: March has 200 + 150, which is 35000.
        // January keeps its entry with 0 although nothing was paid on B3, and the newest month
        // stands first.
        QCOMPARE(w->chart->sums(), (QList<QPair<QString, Money::Fen>>{{"2024-03", 35000}, {"2024-01", 0}}));

        // The panel 患者收款: 0.8 and then 0.9 leave 0.72 of 200.
        QVERIFY(rs->locate(QStringLiteral("Charge_dh"), QStringLiteral("B1")));
        w->nEdit->trigger();
        QVERIFY(w->pnlEdit->isVisible());
        QCOMPARE(w->edtPatient->text(), QStringLiteral("张三"));
        for (const char *rate : {"0.8", "0.9"}) {
            // The rate takes effect when Tab leaves the box, so focus is set first. The second
            // rate works on the result of the first: 200 becomes 160, then 144.
            w->edtRate->setFocus();
            w->edtRate->clear();
            typeText(w->edtRate, QString::fromLatin1(rate));
            QTest::keyClick(w->edtRate, Qt::Key_Tab);
        }
        QCOMPARE(w->edtReceivable->text(), QStringLiteral("144.00"));
        QCOMPARE(w->edtReduced->text(), QStringLiteral("144.00"));
        QCOMPARE(w->edtPaid->text(), QStringLiteral("144.00"));
        w->edtPaid->setText(QStringLiteral("100"));
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QVERIFY(!w->pnlEdit->isVisible());
        // 144 due less 100 paid. B1 is 张三's only bill, so his arrears are exactly what this
        // correction left.
        QCOMPARE(BillStore::arrears(env.db, c.zhang), Money::fromDouble(44));
        // Saving keeps the corrected bill current, so the next edit below opens B1 again without
        // another locate.
        QCOMPARE(rs->value(QStringLiteral("Charge_dh")).toString(), QStringLiteral("B1"));
        // Bad amounts are refused with a message and store nothing.
        w->nEdit->trigger();
        w->edtPaid->setText(QStringLiteral("abc"));
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QCOMPARE(env.prompter.last(), QStringLiteral("实收账款中的\"abc\"不是有效的金额!"));
        // The 44 from the successful save must still stand after the refused one.
        QCOMPARE(BillStore::arrears(env.db, c.zhang), Money::fromDouble(44));
        QTest::mouseClick(w->btnCancel, Qt::LeftButton);
        // Rights: no change, no delete.
        w->CanEdit = false;
        w->CanDelete = false;
        // Empties the log so that the two refusals can be compared as the complete list of
        // messages.
        env.prompter.clear();
        w->nEdit->trigger();
        w->nDel->trigger();
        QCOMPARE(env.prompter.texts_(),
                 QStringList({"您无修改数据的权限。请与管理员联系!", "您没有删除数据的权限。请与管理员联系!"}));
        QVERIFY(!w->pnlEdit->isVisible());
    }

    // 只列出欠费记录 narrows the search typed in the boxes, not the whole range.
    void arrearsOnlyKeepsTheTypedSearch()
    {
        TestEnv env;
        QueryClinic c = sample(env);
        // Gives 张三 a second bill that owes 60 next to his settled B1, so that the arrears box has
        // something to remove and something to keep.
        c.bill(QStringLiteral("B4"), c.zhang, c.drLi, QDate(2024, 3, 3), 100, 40);
        auto w = openWindow<TfmZCFind>(env);
        RecordSet *rs = w->ADOQueryMaster;
        typeText(w->edtInitials, QStringLiteral("zs"));
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList({"B1", "B4"}));
        w->cbArrears->setChecked(true);
        // 李四's B2 owes money too and would appear here if ticking the box had dropped the typed
        // zs.
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList({"B4"}));
        QCOMPARE(w->edtInitials->text(), QStringLiteral("zs"));
        w->cbArrears->setChecked(false);
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList({"B1", "B4"}));
    }

    // The panel 患者收款 keeps the payment of a bill paid from the advance: its
    // deduction was made for that payment.
    void correctionKeepsAnAdvancePayment()
    {
        TestEnv env;
        QueryClinic c = sample(env);
        env.db.insertRow(QStringLiteral("Oral_Ysk"), {{QStringLiteral("Hz_ID"), c.zhao}, {QStringLiteral("Yfk_je"), 500.0}});
        BillStore store(env.db, env.ctx->login, env.clock);
        Bill b = store.start(c.zhao);
        b.doctorId = c.drWang;
        // Amounts in a Bill are in fen, so this is 100.00 due and fully paid. Saved with this
        // method, it takes the same sum from the advance of 500.
        b.reduced = b.paid = 10000;
        b.method = Bill::kDeductAdvance;
        store.save(b);
        auto w = openWindow<TfmZCFind>(env);
        QVERIFY(w->ADOQueryMaster->locate(QStringLiteral("Charge_dh"), b.number));
        w->nEdit->trigger();
        typeInto(w->edtPaid, QStringLiteral("80"));
        env.prompter.clear();
        // Calls the save directly to get its result; false means that nothing was stored. 80 is a
        // valid amount and is refused only because it differs from the 100 deducted.
        QVERIFY(!w->saveEdit());
        QCOMPARE(env.prompter.texts_(), QStringList{BillStore::kAdvancePaidFixed});
        typeInto(w->edtPaid, QStringLiteral("abc"));
        QVERIFY(!w->saveEdit());
        QCOMPARE(env.prompter.last(), QStringLiteral("实收账款中的\"abc\"不是有效的金额!"));
        // Read from the table itself, since the window's boxes still hold the rejected text.
        QCOMPARE(Money::fromStore(env.db.scalar(QStringLiteral("SELECT Charge_Sskx FROM Oral_ChargeMain WHERE Charge_dh=?"),
                                                {b.number})),
                 Money::Fen(10000));
        // The due amount alone may be corrected.
        typeInto(w->edtPaid, QStringLiteral("100"));
        typeInto(w->edtReduced, QStringLiteral("120"));
        QVERIFY(w->saveEdit());
        // 50 is still open on B3, and raising the due amount from 100 to 120 adds 20.
        QCOMPARE(BillStore::arrears(env.db, c.zhao), Money::fromDouble(50 + 20));
        // 500 less the original 100: the correction neither repeats nor returns the deduction.
        QCOMPARE(BillStore::advanceBalance(env.db, c.zhao), Money::Fen(40000));
    }

    void patientStatement()
    {
        TestEnv env;
        QueryClinic c(env);
        // OLD lies before the range used below and only supplies the opening balance of 100. S2 is
        // a payment with nothing due, and the -1 due of S3 must not enter the sums.
        c.bill(QStringLiteral("OLD"), c.zhang, c.drWang, QDate(2024, 1, 2), 100, 0);
        c.bill(QStringLiteral("S1"), c.zhang, c.drWang, QDate(2024, 2, 10), 300, 200);
        c.bill(QStringLiteral("S2"), c.zhang, c.drWang, QDate(2024, 2, 20), 0, 150);
        c.bill(QStringLiteral("S3"), c.zhang, c.drWang, QDate(2024, 3, 1), -1, 70);
        auto w = openWindow<Tfmhz_cwwlUniot>(env);
        QVERIFY(w);
        // Empty until the first search.
        QVERIFY(!w->qyPatients->isOpen() || w->qyPatients->rowCount() == 0);
        typeText(w->edtSearch, QStringLiteral("zs"));
        QCOMPARE(column(w->qyPatients, QStringLiteral("hz_Name")), QStringList{"张三"});
        w->dtFrom->setDate(QDate(2024, 2, 1));
        w->dtTo->setDate(QDate(2024, 3, 5));
        w->qyPatients->setCurrentRow(0);
        w->patientChanged();
        // OLD is missing from the bill list but still counts in the statement's first row.
        QCOMPARE(column(w->qyBills, QStringLiteral("Charge_dh")), QStringList({"S1", "S2", "S3"}));
        RecordSet *st = w->mtStatement;
        // The report is run twice because a second run must replace the rows and not append to
        // them or carry the balance on.
        for (int run = 0; run < 2; ++run) {
            QTest::mouseClick(w->btnReport, Qt::LeftButton);
            // Each row is the previous balance plus due minus paid: 100 opening, 100 + 300 - 200 =
            // 200, 200 + 0 - 150 = 50, and 50 - 70 = -20.
            QCOMPARE(column(st, QStringLiteral("期末应付")), QStringList({"100", "200", "50", "-20"}));
        }
        // The opening row belongs to no bill, so its number is empty.
        QCOMPARE(column(st, QStringLiteral("病历号")), QStringList({"", "S1", "S2", "S3"}));
        QCOMPARE(w->grdStatement->footerText(3), QStringLiteral("￥100.00"));
        // Only the credit stands on red.
        const RecordSetModel *m = w->grdStatement->tableModel();
        const int closing = m->columnOfField(QStringLiteral("期末应付"));
        QCOMPARE(m->displayText(3, closing), QStringLiteral("￥-20.00"));
        // A cell without a background yields a default QBrush, so the first three rows are
        // compared with that brush's colour.
        for (int r = 0; r < 4; ++r)
            QCOMPARE(m->data(m->index(r, closing), Qt::BackgroundRole).value<QBrush>().color(),
                     r == 3 ? QColor(Qt::red) : QBrush().color());
        // Printed with every row, under its title and range.
        const QString pdf = env.path(QStringLiteral("statement.pdf"));
        std::unique_ptr<WidgetPrinter> p = w->printer();
        QVERIFY(p->exportPdf(pdf));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    void patientBillsWindow()
    {
        TestEnv env;
        QueryClinic c = sample(env);
        c.bill(QStringLiteral("B4"), c.li, c.drLi, QDate(2023, 5, 1), 80, 80, {{c.clean, 80, 1}});
        auto w = openWindow<TfmHzSf>(env);
        QVERIFY(w);
        RecordSet *rs = w->ADOQueryMaster;
        // The opening list is limited by date: neither B3 nor the bill from 2023 is in it.
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList({"B1", "B2"}));
        typeText(w->edtSearch, QStringLiteral("ls"));
        // Choosing a patient replaces the dated list with that patient's bills of any date, oldest
        // first, so B4 from 2023 appears and becomes the current bill.
        w->qyPatients->setCurrentRow(0);
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList({"B4", "B2"}));
        QCOMPARE(column(w->pnlLines->qyLines, QStringLiteral("Item_Name")), QStringList{"洁牙"});
        // Deleting asks twice; a second Cancel keeps the bill.
        env.prompter.buttons << PromptButton::Ok << PromptButton::Cancel;
        w->nDel->trigger();
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::AskOKCancel), 2);
        QCOMPARE(env.prompter.log.at(0).title, QStringLiteral("删除提醒"));
        QCOMPARE(rs->rowCount(), 2);
        env.prompter.buttons << PromptButton::Ok << PromptButton::Ok;
        w->nDel->trigger();
        QCOMPARE(column(rs, QStringLiteral("Charge_dh")), QStringList{"B2"});
        // The bill's lines must go with it; otherwise they would remain in Oral_Charge without a
        // header.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Oral_Charge WHERE Charge_dh = ?"), {QStringLiteral("B4")}).toInt(), 0);
        // Without this right the button only gives the message, which must be the only one since
        // the log was cleared.
        w->CanAppend = false;
        env.prompter.clear();
        QTest::mouseClick(w->btnAddBill, Qt::LeftButton);
        QCOMPARE(env.prompter.texts_(), QStringList{"您无新增数据的权限。请与管理员联系!"});
    }
};

CLINIC_TEST(ChargeQueryWindowsTest)
#include "ChargeQueryWindowsTest.moc"
