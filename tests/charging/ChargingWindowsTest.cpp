/*
 * Drives the charging windows against a real database inside a TestEnv. Each slot builds its own
 * environment and clinic, opens a window for a patient id, types and clicks through the
 * WindowDriver helpers, then compares the fields, the last prompt and the stored rows. Answers to
 * questions are queued in env.prompter.buttons before the action that asks, because the question
 * is put during that call. Fields hold yuan as text, while stored amounts are compared as
 * Money::Fen in hundredths, so "50" on screen matches Fen(5000). Printed output is checked by
 * exporting a PDF and searching its text.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"
#include "support/ReportFixtures.h"
#include "ChargingClinic.h"

#include "charging/Bills.h"
#include "common/TextRoutines.h"
#include "charging/ChargeParts.h"
#include "charging/ChargeQueries.h"
#include "charging/TfmJMB_Mx.h"
#include "charging/TfmQFSK.h"
#include "charging/Tfm_JmsfNew.h"
#include "charging/Tfm_YFK.h"
#include "framework/AmountEdit.h"
#include "framework/Report.h"
#include "framework/WidgetPrinter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace WindowDriver;

// The charging windows as a receptionist uses them: what the fields show
// while typing, the messages, the buttons, the rows a save leaves and the
// printed receipt.
class ChargingWindowsTest : public QObject {
    Q_OBJECT

    using Clinic = ChargingClinic;
    // Besides the rows, this sets the company name 康乐口腔 in the login, which the receipt heading
    // and the arrears window title are later compared with. Call it before opening a window.
    static Clinic clinic(TestEnv &env) { return ChargingClinic::make(env); }
    // The patient's debt grows by yh - paid. Bill numbers come from a counter that runs on across
    // the slots (old1, old2, ...), so a test must not expect a particular one.
    static void oldBill(TestEnv &env, qint64 patient, double yh, double paid) { ChargingClinic::oldBill(env, patient, yh, paid); }
    static void advance(TestEnv &env, qint64 patient, double amount) { ChargingClinic::advance(env, patient, amount); }
    // The values are bound to the question marks of the SQL in order.
    static qint64 count(TestEnv &env, const QString &sql, const QVariantList &values = {})
    {
        return ChargingClinic::count(env, sql, values);
    }

    // Exports to one fixed file name in the environment's folder and reads all the text back. A
    // failed export gives an empty string, so the caller's first contains() check fails and prints
    // that empty text.
    static QString pdfOf(TestEnv &env, Report &r)
    {
        const QString file = env.path(QStringLiteral("receipt.pdf"));
        if (!r.exportPdf(file))
            return {};
        return ReportFixtures::readPdf(file).all();
    }

private slots:
    // --- 简明收费 ------------------------------------------------------------------

    void simpleBillWithoutPatient()
    {
        TestEnv env;
        clinic(env);
        // Id 0 opens the window with no patient chosen, which is a valid start and not an error.
        auto w = openWindow<Tfm_JmsfNew>(env, qint64(0));
        QVERIFY(w);
        QVERIFY(w->lblArrow->isVisible());
        QCOMPARE(w->lblArrow->toolTip(), QStringLiteral("请点击放大镜选择患者!"));
        QVERIFY(w->sbSave->isEnabled() && w->sbPrint->isEnabled() && w->sbClose->isEnabled());
        // One field for each charge item of the clinic, in the order of insertion: 0 is 洁牙, 1 is
        // 补牙, 2 is 拔牙. The other slots rely on these positions.
        QCOMPARE(w->itemFields.size(), 3);
        // The button stays enabled without a patient; the click itself refuses with a message and
        // must leave no header row.
        w->sbSave->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("您还没有选择患者(点击放大镜按钮),没有数据可供保存!"));
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")), 0);

        // The patient panel finds by initials through the search index.
        w->band->btnFind->click();
        QVERIFY(w->pnlPatient->isVisible());
        // "zs" is the hz_SP value given to 张三. 李四 has "ls", so one row is left.
        typeText(w->pnlPatient->edtSearch, QStringLiteral("zs"));
        QCOMPARE(w->pnlPatient->patients->rowCount(), 1);
        QVERIFY(doubleClickRecord(w->pnlPatient->grid, 0));
        QVERIFY(!w->pnlPatient->isVisible());
        QCOMPARE(w->band->lblName->text(), QStringLiteral("张三"));
        QCOMPARE(w->band->lblMember->text(), QStringLiteral("金卡会员"));
        QCOMPARE(w->band->lblBalance->text(), QStringLiteral("0"));
        // No earlier bill exists here, so the prior debt is 0.
        QCOMPARE(w->edtPrior->text(), QStringLiteral("0"));
        QVERIFY(w->lblArrow->isVisible()); // it stays until the window closes
        // Choosing a patient starts an unsaved bill: saving is possible, while printing and
        // closing wait until it is stored or given up.
        QVERIFY(w->sbSave->isEnabled());
        QVERIFY(!w->sbPrint->isEnabled() && !w->sbClose->isEnabled());
    }

    // Amounts flow one way: the items give the sum, the sum fills the reduced amount, and that
    // fills the payment. Typing into a later field leaves the earlier ones alone, so the order of
    // the typing below matters.
    void simpleBillAmountsWhileTyping()
    {
        TestEnv env;
        const Clinic c = clinic(env);
        auto w = openWindow<Tfm_JmsfNew>(env, c.patient);
        QVERIFY(w);
        QVERIFY(!w->lblArrow->isVisible());
        // The untouched middle field counts as nothing: 150 + 100 = 250, which then fills all four
        // amount fields.
        typeInto(w->itemFields[0], QStringLiteral("150"));
        typeInto(w->itemFields[2], QStringLiteral("100"));
        QCOMPARE(w->edtDue->text(), QStringLiteral("250"));
        QCOMPARE(w->edtTotal->text(), QStringLiteral("250"));
        QCOMPARE(w->edtReduced->text(), QStringLiteral("250"));
        QCOMPARE(w->edtPaid->text(), QStringLiteral("250"));
        // 250 x 0.80 = 200 replaces the reduced amount, the payment and the total together.
        pick(w->cbRate, QStringLiteral("0.80"));
        QCOMPARE(w->edtReduced->text(), QStringLiteral("200"));
        QCOMPARE(w->edtPaid->text(), QStringLiteral("200"));
        QCOMPARE(w->edtTotal->text(), QStringLiteral("200"));
        // A later item change goes back to the undiscounted total; the drop-down keeps its rate.
        typeInto(w->itemFields[1], QStringLiteral("0"));
        // Typing 0 leaves the sum at 150 + 0 + 100 = 250, so it is the edit of an item field, not
        // a changed sum, that overwrites the discounted 200.
        QCOMPARE(w->edtReduced->text(), QStringLiteral("250"));
        QCOMPARE(w->cbRate->currentText(), QStringLiteral("0.80"));
        // A typed reduction: the payment follows it, 共计应收 does not.
        typeInto(w->edtReduced, QStringLiteral("230"));
        QCOMPARE(w->edtPaid->text(), QStringLiteral("230"));
        QCOMPARE(w->edtTotal->text(), QStringLiteral("250"));
        typeInto(w->edtPaid, QStringLiteral("200"));
        // Owed now is reduced minus paid, 230 - 200 = 30. With no earlier debt the overall debt is
        // the same 30; the 250 in the total takes no part.
        QCOMPARE(w->edtOwedNow->text(), QStringLiteral("30"));
        QCOMPARE(w->edtOwedTotal->text(), QStringLiteral("30"));
    }

    // Follows one bill from entry to paper for a patient who already owes 150 and pays more than
    // the new bill, so that part of the payment goes to the old debt.
    void simpleBillSavedOnceAndPrinted()
    {
        TestEnv env;
        const Clinic c = clinic(env);
        oldBill(env, c.patient, 150, 0);
        auto w = openWindow<Tfm_JmsfNew>(env, c.patient);
        QVERIFY(w);
        QCOMPARE(w->edtPrior->text(), QStringLiteral("150"));
        typeInto(w->itemFields[0], QStringLiteral("120"));
        typeInto(w->itemFields[1], QStringLiteral("80"));
        typeInto(w->edtPaid, QStringLiteral("300"));
        // This bill alone gives 200 - 300 = -100, which shows as 0 and not as a negative. The
        // overall debt is 150 + 200 - 300 = 50.
        QCOMPARE(w->edtOwedNow->text(), QStringLiteral("0"));
        QCOMPARE(w->edtOwedTotal->text(), QStringLiteral("50"));
        w->sbSave->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("数据已经成功保存!"));
        QVERIFY(!w->sbSave->isEnabled());
        QVERIFY(w->sbPrint->isEnabled() && w->sbClose->isEnabled());
        // The number is taken from the window's bill after the save and identifies its rows in the
        // queries below.
        const QString number = w->bill()->number;
        // Two of the three item fields were filled; the empty one must not produce a line.
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge WHERE Charge_dh=?"), {number}), 2);
        // The store works the debt out from the saved bills and has to agree with the 50 on
        // screen.
        QCOMPARE(BillStore::arrears(env.db, c.patient), Money::Fen(5000));
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Patient_Handing, CREATEMAN, MODIFYMAN, Charge_Fkfs FROM Oral_ChargeMain "
                                                  "WHERE Charge_dh=?"), {number});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), c.doctor); // the doctor shown, never picked
        QCOMPARE(q.value(1).toString(), QStringLiteral("管理员"));
        // On the first save MODIFYMAN holds ten spaces, neither null nor an empty string. Code
        // that asks whether a bill was modified has to allow for that.
        QCOMPARE(q.value(2).toString(), QString(10, u' '));
        QCOMPARE(q.value(3).toString(), QStringLiteral("现金"));

        // Typing into the saved bill edits its header; its lines are never written again.
        typeInto(w->details->edtMemo, QStringLiteral("改正"));
        QVERIFY(w->sbSave->isEnabled());
        w->sbSave->click();
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge")), 2);
        // Two headers are the old bill and this one, so the second save updated the row instead of
        // adding another.
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")), 2);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Charge_Memo FROM Oral_ChargeMain WHERE Charge_dh=?"), {number}).toString(),
                 QStringLiteral("改正"));

        std::unique_ptr<Report> r = w->receipt();
        QVERIFY(r);
        const QString text = pdfOf(env, *r);
        QVERIFY2(text.contains(QStringLiteral("康乐口腔收费单据")), qPrintable(text));
        // The amount in capitals is the 300 paid, not the 200 charged.
        QVERIFY(text.contains(QStringLiteral("叁佰元整")));
        QVERIFY(text.contains(QStringLiteral("洁牙")) && text.contains(QStringLiteral("补牙")));
        QVERIFY(text.contains(QStringLiteral("120.00")) && text.contains(QStringLiteral("300.00")));
        QVERIFY(text.contains(number));
        QVERIFY(text.contains(QStringLiteral("张三")) && text.contains(QStringLiteral("李明华")));
    }

    // The saved bill is deleted at another desk meanwhile: saving an edit of it
    // says so and stores nothing, where it used to report a save.
    void simpleBillResavedAfterADelete()
    {
        TestEnv env;
        const Clinic c = clinic(env);
        auto w = openWindow<Tfm_JmsfNew>(env, c.patient);
        QVERIFY(w);
        typeInto(w->itemFields[0], QStringLiteral("120"));
        w->sbSave->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("数据已经成功保存!"));
        // Deletes behind the window's back, with the number and version the window itself holds.
        // The window is not told and still believes that its bill exists.
        ChargeQueries::deleteBill(env.db, w->bill()->number, w->bill()->version);
        typeInto(w->details->edtMemo, QStringLiteral("改正"));
        w->sbSave->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("该记录已被其他用户删除,您的修改没有保存。"));
        // Zero also shows that the second save did not insert the deleted header anew.
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")), 0);
    }

    // Covers paying from the advance account: refused at a zero balance, accepted when the balance
    // is smaller than the bill, and deducted once however often the bill is saved.
    void simpleBillFromTheAdvance()
    {
        TestEnv env;
        const Clinic c = clinic(env);
        auto w = openWindow<Tfm_JmsfNew>(env, c.patient);
        QVERIFY(w);
        pick(w->details->cbMethod, QStringLiteral("扣减预付款"));
        QCOMPARE(env.prompter.last(), QStringLiteral("预付款为零,请选用其他支付方式!"));
        // The refused choice is undone at once, so the drop-down never keeps a method that the
        // account cannot serve.
        QCOMPARE(w->details->cbMethod->currentText(), QStringLiteral("现金"));
        // The window is closed before the recharge is stored; the one opened next reads the
        // balance of 80 afresh.
        w.reset();

        advance(env, c.patient, 80);
        w = openWindow<Tfm_JmsfNew>(env, c.patient);
        QCOMPARE(w->band->lblBalance->text(), QStringLiteral("80"));
        typeInto(w->itemFields[0], QStringLiteral("100"));
        pick(w->details->cbMethod, QStringLiteral("扣减预付款"));
        QCOMPARE(w->details->cbMethod->currentText(), QStringLiteral("扣减预付款"));
        QVERIFY(w->save());
        // 80 was available for a bill of 100, and the balance ends at 0 rather than -20. The
        // header still records the full 100 as paid, as checked below.
        QCOMPARE(BillStore::advanceBalance(env.db, c.patient), Money::Fen(0));
        QCOMPARE(w->band->lblBalance->text(), QStringLiteral("0"));
        QCOMPARE(Money::fromStore(env.db.scalar(QStringLiteral("SELECT Charge_Sskx FROM Oral_ChargeMain"))), Money::Fen(10000));
        // Saved again after an edit: no second deduction.
        typeInto(w->details->edtMemo, QStringLiteral("x"));
        QVERIFY(w->save());
        // Yfk_zc is filled for a deduction. The recharge made by advance() leaves it null, so this
        // counts deductions alone.
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Ysk WHERE Yfk_zc IS NOT NULL")), 1);
    }

    // The rights are flags separated by bars. With the third and fourth false, a new bill can be
    // saved but a saved one cannot be changed; with the first false, the window cannot be opened
    // at all.
    void simpleBillRights()
    {
        TestEnv env;
        const Clinic c = clinic(env);
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("简明收费"), QStringLiteral("true|true|false|false|true|true|true")}});
        auto w = openWindow<Tfm_JmsfNew>(env, c.patient);
        QVERIFY(w);
        typeInto(w->itemFields[0], QStringLiteral("100"));
        QVERIFY(w->save());
        // The bill is stored by now, so typing counts as a modification. The refusal also puts the
        // field back to 100 and leaves saving disabled.
        typeInto(w->edtPaid, QStringLiteral("50"));
        QCOMPARE(env.prompter.last(), QStringLiteral("您无修改数据的权限。请与管理员联系!"));
        QVERIFY(!w->sbSave->isEnabled());
        QCOMPARE(w->edtPaid->text(), QStringLiteral("100"));

        env.loginAsUser(QStringLiteral("实习"), {{QStringLiteral("简明收费"), QStringLiteral("false|true|true|true|true|true|true")}});
        // Emptied so that the message checked below can only come from the attempt to open.
        env.prompter.clear();
        // Calls create directly because the expected result is no window.
        QVERIFY(!TfmBase::create<Tfm_JmsfNew>(env.context(), nullptr, c.patient));
        QCOMPARE(env.prompter.last(), QStringLiteral("您没有运行该模块的权限,请联系管理员!"));
    }

    // --- 预付款处理 ----------------------------------------------------------------

    void advanceRechargeAndRefund()
    {
        TestEnv env;
        const Clinic c = clinic(env);
        auto w = openWindow<Tfm_YFK>(env, c.patient);
        QVERIFY(w);
        QCOMPARE(w->band->lblName->text(), QStringLiteral("张三"));
        // With no rows in the account this window shows an empty balance, where the billing window
        // shows "0".
        QCOMPARE(w->band->lblBalance->text(), QString());
        // The amount can be typed only after btnAdd has begun an entry.
        QVERIFY(!w->edtAmount->isEnabled());

        w->btnAdd->click();
        QVERIFY(w->edtAmount->isEnabled());
        QCOMPARE(w->cbMethod->currentText(), QStringLiteral("现金"));
        // A zero amount is refused but the entry stays open, so 500 can be typed without pressing
        // btnAdd again.
        typeInto(w->edtAmount, QStringLiteral("0"));
        w->btnRecharge->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("请正确填写金额!"));
        typeInto(w->edtAmount, QStringLiteral("500"));
        typeInto(w->edtDocument, QStringLiteral("YF001"));
        w->btnRecharge->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("数据已经成功保存!"));
        QCOMPARE(w->band->lblBalance->text(), QStringLiteral("500"));
        QCOMPARE(w->qyYsk->rowCount(), 1);
        // The row is dated by the environment's clock and not by the database, which is what
        // allows an exact comparison.
        QCOMPARE(w->qyYsk->value(0, QStringLiteral("Yfk_date")).toDateTime(), env.clock.now());
        QCOMPARE(w->qyYsk->value(0, QStringLiteral("患者")).toString(), QStringLiteral("张三"));
        QCOMPARE(w->grdMoves->footerText(0), QStringLiteral("合计栏"));

        w->pcMain->setCurrentIndex(1);
        w->btnAddRefund->click();
        QCOMPARE(w->edtRefundMemo->text(), QStringLiteral("退款"));
        // 600 is more than the 500 in the account. Unlike the zero recharge, this refusal ends the
        // entry, so btnAddRefund has to be pressed again before the next try.
        typeInto(w->edtRefund, QStringLiteral("600"));
        w->btnRefund->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("当前的退款已经超出现有余款,不能继续!"));
        QCOMPARE(w->entry(), Tfm_YFK::Entry::None);
        w->btnAddRefund->click();
        typeInto(w->edtRefund, QStringLiteral("200"));
        w->btnRefund->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("数据已经成功保存!"));
        QCOMPARE(w->band->lblBalance->text(), QStringLiteral("300"));
        // A refund is stored as a negative amount in the same column as recharges, so the balance
        // is a plain sum: 500 - 200 = 300. Descending ID puts the newest row first, and that is
        // the one read.
        QCOMPARE(Money::fromStore(env.db.scalar(QStringLiteral("SELECT Yfk_je FROM Oral_Ysk ORDER BY ID DESC"))), Money::Fen(-20000));

        // Statistics grouped by payment method, with the balance under the memo column.
        w->pcMain->setCurrentIndex(2);
        w->btnByMethod->click();
        QVERIFY(w->grdStats->isGrouped());
        QCOMPARE(w->grdStats->footerText(6), QStringLiteral("300"));
        // The recharge and the accepted refund; the refused 600 left no row.
        QCOMPARE(w->grdStats->footerText(0), QStringLiteral("记录数:2"));
    }

    // The balance moves 120 - 100 = 20, then +50 = 70 on leaving the tab, then +100 = 170 once the
    // deduction is deleted.
    void advanceDeleteAndTabQuestion()
    {
        TestEnv env;
        const Clinic c = clinic(env);
        advance(env, c.patient, 120);
        // The deducting bill is saved through the store without a window, so the advance window
        // opens on finished data. Bill amounts are in hundredths: 10000 is 100 yuan.
        BillStore store(env.db, env.ctx->login, env.clock);
        Bill b = store.start(c.patient);
        b.paid = 10000;
        b.method = Bill::kDeductAdvance;
        store.save(b);
        auto w = openWindow<Tfm_YFK>(env, c.patient);
        QCOMPARE(w->band->lblBalance->text(), QStringLiteral("20"));
        QCOMPARE(w->qyYsk->rowCount(), 2);
        // Row 0 is the recharge and row 1 the deduction, which carries the bill's number both as
        // its document and in its memo.
        QCOMPARE(w->qyYsk->value(1, QStringLiteral("Yfk_ysdj")).toString(), b.number);
        QCOMPARE(w->qyYsk->value(1, QStringLiteral("Yfk_Memo")).toString(), QStringLiteral("为%1单付款!").arg(b.number));

        // Deleting while a row is entered is refused.
        w->btnAdd->click();
        env.prompter.buttons.enqueue(PromptButton::Ok);
        w->btnDelete->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("您目前处于数据修改或添加状态下,不能执行删除操作!"));
        // Leaving the tab asks; OK stores the row.
        typeInto(w->edtAmount, QStringLiteral("50"));
        env.prompter.buttons.enqueue(PromptButton::Ok);
        // The question is raised while the tab changes, so its answer has to be waiting already.
        w->pcMain->setCurrentIndex(1);
        // Looks through all the prompts, since storing the row may add its own message after the
        // question.
        QVERIFY(env.prompter.saw(QStringLiteral("还有数据没有保存,在您切换离开前是否保存数据?")));
        QCOMPARE(w->pcMain->currentIndex(), 1);
        QCOMPARE(w->band->lblBalance->text(), QStringLiteral("70"));

        // Deleting the bill's deduction raises the balance again.
        QVERIFY(w->qyYsk->setCurrentRow(1));
        env.prompter.buttons.enqueue(PromptButton::Ok);
        w->btnDelete->click();
        QCOMPARE(w->band->lblBalance->text(), QStringLiteral("170"));
    }

    // --- 价目表明细收费 ------------------------------------------------------------

    void itemisedBill()
    {
        TestEnv env;
        const Clinic c = clinic(env);
        oldBill(env, c.patient, 100, 0);
        auto w = openWindow<TfmJMB_Mx>(env, c.patient);
        QVERIFY(w);
        QCOMPARE(w->edtPrior->text(), QStringLiteral("100"));
        QVERIFY(!w->sbPrint->isEnabled());
        // Locate by initials; no match keeps the current item.
        typeText(w->edtPy, QStringLiteral("bY"));
        // 补牙 and 拔牙 both have the initials b and y; the earlier row is taken. The mixed case shows
        // that the search ignores it.
        QCOMPARE(w->qyItems->currentRow(), 1);
        typeText(w->edtPy, QStringLiteral("q"));
        QCOMPARE(w->qyItems->currentRow(), 1);

        // Picking the same item twice adds two lines of count 1 instead of raising the count: 80 +
        // 80 = 160.
        QVERIFY(doubleClickRecord(w->grdItems, 1));
        QVERIFY(doubleClickRecord(w->grdItems, 1));
        QCOMPARE(w->twLines->rowCount(), 2);
        QCOMPARE(w->twLines->item(1, 2)->text(), QStringLiteral("1"));
        QCOMPARE(w->edtDue->text(), QStringLiteral("160"));
        env.prompter.buttons.enqueue(PromptButton::Ok);
        w->twLines->setCurrentCell(1, 0);
        w->deleteLine();
        QCOMPARE(w->twLines->rowCount(), 1);
        // Changing the count cell recalculates its line and everything after it: 3 x 80 = 240, and
        // with the old debt 100 + 240 = 340.
        w->twLines->item(0, 2)->setText(QStringLiteral("3"));
        QCOMPARE(w->twLines->item(0, 3)->text(), QStringLiteral("240.00"));
        QCOMPARE(w->edtDue->text(), QStringLiteral("240"));
        QCOMPARE(w->edtReduced->text(), QStringLiteral("240"));
        QCOMPARE(w->edtPaid->text(), QStringLiteral("240"));
        QCOMPARE(w->edtTotal->text(), QStringLiteral("340"));
        typeInto(w->edtPaid, QStringLiteral("200"));
        // Stands for leaving the field, which is when the debt is brought up to date: 340 - 200 =
        // 140.
        emit w->edtPaid->editingFinished();
        QCOMPARE(w->edtOwed->text(), QStringLiteral("140"));
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge")), 0); // nothing stored before the save
        w->sbSave->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("数据已经成功保存!"));
        QVERIFY(w->sbPrint->isEnabled());
        // Needs no condition, as the old bill has no item lines and this bill has a single one.
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Charge_Price, Charge_Count, CREATEMAN FROM Oral_Charge"));
        QVERIFY(q.next());
        QCOMPARE(Money::fromStore(q.value(0)), Money::Fen(8000));
        QCOMPARE(q.value(1).toInt(), 3);
        // Lines from this window carry no creator.
        QVERIFY(q.value(2).isNull());
        // 100 old + 240 new - 200 paid = 140, the same figure the window showed.
        QCOMPARE(BillStore::arrears(env.db, c.patient), Money::Fen(14000));
        // Items can no longer be added to the saved bill.
        QVERIFY(doubleClickRecord(w->grdItems, 0));
        QCOMPARE(w->bill()->lines.size(), 1);

        std::unique_ptr<Report> r = w->receipt();
        QVERIFY(r);
        const QString text = pdfOf(env, *r);
        QVERIFY2(text.contains(QStringLiteral("补牙")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("140.00")));
        QVERIFY(text.contains(QStringLiteral("贰佰元整")));
    }

    // The checks come in a fixed order: patient, then payment, then lines. Each step below
    // satisfies one of them so that the next message can appear.
    void itemisedBillChecksAndClose()
    {
        TestEnv env;
        const Clinic c = clinic(env);
        auto w = openWindow<TfmJMB_Mx>(env, qint64(0));
        QVERIFY(doubleClickRecord(w->grdItems, 0));
        QCOMPARE(env.prompter.last(), QStringLiteral("您还没有选择患者(点击放大镜按钮),没有数据可供保存!"));
        w->choosePatient(c.patient);
        // The bill has no lines yet either, but the missing payment is reported first.
        typeInto(w->edtPaid, QString());
        w->sbSave->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("您没有录入实付款!"));
        // A payment without any item is not accepted in this window.
        typeInto(w->edtPaid, QStringLiteral("10"));
        w->sbSave->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("目前没有需要保存的记录!"));
        QVERIFY(doubleClickRecord(w->grdItems, 0));
        // Closing with lines and answering Cancel leaves nothing behind.
        env.prompter.buttons.enqueue(PromptButton::Cancel);
        w->sbClose->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("目前有数据没有保存!您是否要保存?"));
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge")), 0);
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")), 0);
    }

    // --- 收缴欠费 -----------------------------------------------------------------

    void arrearsPayment()
    {
        TestEnv env;
        const Clinic c = clinic(env);
        oldBill(env, c.patient, 350, 0);
        auto w = openWindow<TfmQFSK>(env, c.patient);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("康乐口腔收费单据"));
        QCOMPARE(w->rlbCaption->text(), QStringLiteral("收缴欠费"));
        QCOMPARE(w->lblTitle->text(), QStringLiteral("康乐口腔收费单据"));
        QCOMPARE(w->edtArrears->text(), QStringLiteral("350"));
        QCOMPARE(w->edtName->text(), QStringLiteral("张三"));
        // The number is derived from the time, so the expected one can be computed from the same
        // clock.
        QCOMPARE(w->edtNumber->text(), BillStore::numberAt(env.clock.now()));
        QVERIFY(w->sbSave->isEnabled() && !w->sbPrint->isEnabled());
        typeInto(w->edtPaid, QStringLiteral("200"));
        // 350 - 200 = 150, and the payment is also spelled out in capitals as it is typed.
        QCOMPARE(w->edtOwed->text(), QStringLiteral("150"));
        QCOMPARE(w->edtCapital->text(), QStringLiteral("贰佰元整"));
        pick(w->cbMethod, QStringLiteral("银行卡"));
        // Index 0 is the clinic's only doctor, whose id is expected in Patient_Handing below.
        w->cbDoctor->setCurrentIndex(0);
        w->sbSave->click();
        QVERIFY(!w->sbSave->isEnabled() && w->sbPrint->isEnabled());
        QCOMPARE(BillStore::arrears(env.db, c.patient), Money::Fen(15000));
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Charge_YH, Charge_Yskx, Charge_Sskx, Charge_Fkfs, Patient_Handing "
                                                  "FROM Oral_ChargeMain WHERE Charge_dh=?"), {w->bill()->number});
        QVERIFY(q.next());
        // A payment of arrears is a header with no amount due, only an amount received. The
        // ordinary debt sum then falls by itself: 350 + 0 - 200 = 150.
        QVERIFY(q.value(0).isNull() && q.value(1).isNull());
        QCOMPARE(Money::fromStore(q.value(2)), Money::Fen(20000));
        QCOMPARE(q.value(3).toString(), QStringLiteral("银行卡"));
        QCOMPARE(q.value(4).toLongLong(), c.doctor);
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge")), 0);

        const QString file = env.path(QStringLiteral("qfsk.pdf"));
        // This window prints its own form instead of building a Report, so the buttons must be
        // kept off the paper; the last check looks for the caption 保存.
        QVERIFY(w->printer()->exportPdf(file));
        const QString text = ReportFixtures::readPdf(file).all();
        QVERIFY2(text.contains(QStringLiteral("贰佰元整")), qPrintable(text));
        QVERIFY(text.contains(w->bill()->number));
        QVERIFY(text.contains(QStringLiteral("150")));
        QVERIFY(!text.contains(QStringLiteral("保存")));
    }

    void arrearsWindowSettings()
    {
        TestEnv env;
        const Clinic c = clinic(env);
        {
            // The inner scope destroys this window before the next one opens, so the position
            // found there must come from the saved setting.
            auto w = openWindow<TfmQFSK>(env, qint64(0));
            QVERIFY(w);
            QCOMPARE(w->edtArrears->text(), QStringLiteral("0"));
            // Without a patient saving is disabled here, whereas Tfm_JmsfNew leaves it enabled and
            // answers the click with a message.
            QVERIFY(!w->sbSave->isEnabled());
            // With no bill being entered the choice is refused and the drop-down returns to no
            // selection.
            pick(w->cbMethod, QStringLiteral("现金"));
            QCOMPARE(env.prompter.last(), QStringLiteral("需要在添加编辑状态下进行操作!"));
            QCOMPARE(w->cbMethod->currentIndex(), -1);
            // The title moves as soon as the value changes; the button is what makes the position
            // last.
            w->seTitlePos->setValue(240);
            QCOMPARE(w->lblTitle->x(), 240);
            w->btnSaveSetting->click();
            QCOMPARE(env.prompter.last(), QStringLiteral("操作成功保存!"));
            w->btnFind->click();
            // This time the search uses the name, not the initials. The doctor 李明华 begins with the
            // same character but is not a patient, so one row remains.
            typeText(w->pnlPatient->edtSearch, QStringLiteral("李"));
            QCOMPARE(w->pnlPatient->patients->rowCount(), 1);
            QVERIFY(doubleClickRecord(w->pnlPatient->grid, 0));
            QCOMPARE(w->edtName->text(), QStringLiteral("李四"));
            QVERIFY(w->sbSave->isEnabled());
        }
        auto w = openWindow<TfmQFSK>(env, c.patient);
        // The setting belongs to the window and not to the patient: it was saved with none chosen
        // and applies to 张三 as well.
        QCOMPARE(w->seTitlePos->value(), 240);
        QCOMPARE(w->lblTitle->x(), 240);
    }
};

// The class carries Q_OBJECT inside a .cpp file, so its moc output has to be included after the
// class definition, as the next line does.
CLINIC_TEST(ChargingWindowsTest)
#include "ChargingWindowsTest.moc"
