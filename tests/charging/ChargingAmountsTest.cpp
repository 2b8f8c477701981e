#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"
#include "ChargingClinic.h"

#include "charging/BillWindow.h"
#include "charging/Bills.h"
#include "charging/ChargeParts.h"
#include "charging/ChargeQueries.h"
#include "charging/TfmJMB_Mx.h"
#include "charging/TfmQFSK.h"
#include "charging/Tfm_JmsfNew.h"
#include "charging/Tfm_YFK.h"
#include "framework/AmountEdit.h"
#include "framework/DateBox.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <tuple>

using namespace WindowDriver;

// What the bill windows store is what their boxes show, and a stored bill
// agrees with its lines: the edges of a charging day, each seen going wrong.
class ChargingAmountsTest : public QObject {
    Q_OBJECT

    static qint64 count(TestEnv &env, const QString &sql, const QVariantList &values = {})
    {
        return ChargingClinic::count(env, sql, values);
    }

    // The sum of a stored bill's lines, and its header's receivable.
    static QPair<Money::Fen, Money::Fen> linesAndHeader(TestEnv &env, const QString &number)
    {
        Money::Fen lines = 0;
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Charge_Price, Charge_Count FROM Oral_Charge WHERE Charge_dh=?"), {number});
        while (q.next())
            lines += Money::fromStore(q.value(0)) * (q.value(1).isNull() ? 1 : q.value(1).toInt());
        return {lines, Money::fromStore(env.db.scalar(QStringLiteral("SELECT Charge_Yskx FROM Oral_ChargeMain WHERE Charge_dh=?"),
                                                      {number}))};
    }

    // An itemised bill of 洁牙 and 补牙 (230), saved.
    static std::unique_ptr<TfmJMB_Mx> savedItemisedBill(TestEnv &env, const ChargingClinic &c)
    {
        auto w = openWindow<TfmJMB_Mx>(env, c.patient);
        if (!w || !doubleClickRecord(w->grdItems, 0) || !doubleClickRecord(w->grdItems, 1) || !w->save())
            return nullptr;
        return w;
    }

private slots:
    // A saved itemised bill takes no new, changed or removed line, even once
    // its header is being edited again; its header stays the sum of its lines.
    void itemisedLinesAreFixedOnceSaved()
    {
        TestEnv env;
        const ChargingClinic c = ChargingClinic::make(env);
        auto w = savedItemisedBill(env, c);
        QVERIFY(w);
        const QString number = w->bill()->number;
        typeInto(w->details->edtMemo, QStringLiteral("复诊"));
        env.prompter.clear();
        QVERIFY(doubleClickRecord(w->grdItems, 2));
        QCOMPARE(env.prompter.last(), BillStore::kLinesFixed);
        w->twLines->setCurrentCell(0, 0);
        w->deleteLine();
        w->twLines->item(0, 2)->setText(QStringLiteral("5"));
        QCOMPARE(env.prompter.texts_(), QStringList(3, BillStore::kLinesFixed));
        QTRY_COMPARE(w->twLines->item(0, 2)->text(), QStringLiteral("1"));
        QCOMPARE(w->bill()->lines.size(), 2);
        QVERIFY(!(w->twLines->item(0, 1)->flags() & Qt::ItemIsEditable));
        pick(w->cbRate, QStringLiteral("0.90"));
        QVERIFY(w->save());
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge WHERE Charge_dh=?"), {number}), 2);
        const auto [lines, header] = linesAndHeader(env, number);
        QCOMPARE(lines, Money::Fen(23000));
        QCOMPARE(header, Money::Fen(20700));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Charge_Memo FROM Oral_ChargeMain WHERE Charge_dh=?"), {number}).toString(),
                 QStringLiteral("复诊"));

        // The store refuses other lines for a stored bill whatever asks it.
        Bill b = *w->bill();
        b.lines << BillLine{c.items[2], 10000, 1, {}};
        QVERIFY_THROWS_EXCEPTION(BillRefused, BillStore(env.db, env.ctx->login, env.clock).save(b));
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge WHERE Charge_dh=?"), {number}), 2);
    }

    // The item fields of a saved simple bill are its lines: a change is refused
    // and a discount taken on the header still follows the stored lines.
    void simpleBillItemsAreFixedOnceSaved()
    {
        TestEnv env;
        const ChargingClinic c = ChargingClinic::make(env);
        auto w = openWindow<Tfm_JmsfNew>(env, c.patient);
        QVERIFY(w);
        typeInto(w->itemFields[0], QStringLiteral("150"));
        typeInto(w->itemFields[1], QStringLiteral("80"));
        QVERIFY(w->save());
        const QString number = w->bill()->number;
        env.prompter.clear();
        w->itemFields[2]->setFocus();
        typeText(w->itemFields[2], QStringLiteral("5"));
        QCOMPARE(env.prompter.texts_(), QStringList{BillStore::kLinesFixed});
        QCOMPARE(w->itemFields[2]->text(), QString());
        QCOMPARE(w->edtDue->text(), QStringLiteral("230"));
        pick(w->cbRate, QStringLiteral("0.80"));
        QVERIFY(w->save());
        const auto [lines, header] = linesAndHeader(env, number);
        QCOMPARE(lines, Money::Fen(23000));
        QCOMPARE(header, Money::Fen(18400));
        // The next patient's bill takes the fields again.
        w->choosePatient(c.other);
        typeInto(w->itemFields[2], QStringLiteral("100"));
        QCOMPARE(w->edtDue->text(), QStringLiteral("330"));
    }

    // Text that is not an amount is named and nothing is stored, in every
    // typed box of the bill windows.
    void badAmountsStoreNothing_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("itemised 优惠后费用 letters") << "itemised edtReduced" << "abc" << "优惠后费用中的\"abc\"不是有效的金额!";
        QTest::newRow("itemised 实际交纳 three decimals") << "itemised edtPaid" << "12.345" << "实际交纳最多只能有两位小数!";
        QTest::newRow("simple 实际交纳 100a") << "simple edtPaid" << "100a" << "实际交纳中的\"100a\"不是有效的金额!";
        QTest::newRow("simple 实际交纳 1e20") << "simple edtPaid" << "1e20" << "实际交纳中的\"1e20\"不是有效的金额!";
        QTest::newRow("simple 优惠后费用 negative") << "simple edtReduced" << "-2" << "优惠后费用不能是负数!";
        QTest::newRow("simple item letters") << "simple item" << "12元" << "洁牙中的\"12元\"不是有效的金额!";
        QTest::newRow("simple item negative") << "simple item" << "-50" << "洁牙不能是负数!";
        QTest::newRow("simple item too large") << "simple item" << "99999999999" << "洁牙不能大于99999999.99!";
        QTest::newRow("arrears 实收 letters") << "arrears edtPaid" << "200元" << "实收中的\"200元\"不是有效的金额!";
    }

    void badAmountsStoreNothing()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestEnv env;
        const ChargingClinic c = ChargingClinic::make(env);
        ChargingClinic::advance(env, c.patient, 500);
        ChargingClinic::oldBill(env, c.patient, 300, 0);
        const QString window = box.section(u' ', 0, 0), field = box.section(u' ', 1);
        std::function<bool()> save;
        std::unique_ptr<QWidget> keep;
        if (window == QLatin1String("itemised")) {
            auto w = openWindow<TfmJMB_Mx>(env, c.patient);
            QVERIFY(doubleClickRecord(w->grdItems, 0));
            typeInto(w->findChild<AmountEdit *>(field), typed);
            emit w->edtPaid->editingFinished();
            save = [w = w.get()] { return w->save(); };
            keep = std::move(w);
        } else if (window == QLatin1String("simple")) {
            auto w = openWindow<Tfm_JmsfNew>(env, c.patient);
            typeInto(w->itemFields[1], QStringLiteral("80"));
            pick(w->details->cbMethod, Bill::kDeductAdvance);
            // Typed one key at a time, so "1e2" was there on the way to "1e20".
            typeInto(field == QLatin1String("item") ? w->itemFields[0] : w->findChild<AmountEdit *>(field), typed);
            save = [w = w.get()] { return w->save(); };
            keep = std::move(w);
        } else {
            auto w = openWindow<TfmQFSK>(env, c.patient);
            typeInto(w->findChild<AmountEdit *>(field), typed);
            QCOMPARE(w->edtCapital->text(), QString());
            save = [w = w.get()] { return w->save(); };
            keep = std::move(w);
        }
        env.prompter.clear();
        QVERIFY(!save());
        QCOMPARE(env.prompter.texts_(), QStringList{message});
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")), 1);
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge")), 0);
        QCOMPARE(BillStore::advanceBalance(env.db, c.patient), Money::Fen(50000));
        QCOMPARE(BillStore::arrears(env.db, c.patient), Money::Fen(30000));
    }

    // 数量 is 1 or more and 单价 an amount: other text is named and the line
    // stays as it was.
    void itemisedQuantityAndPrice_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("no pieces") << 2 << "0" << "数量不能小于1!";
        QTest::newRow("minus pieces") << 2 << "-2" << "数量不能是负数!";
        QTest::newRow("half a piece") << 2 << "1.5" << "数量必须是整数!";
        QTest::newRow("empty quantity") << 2 << "" << "请填写数量!";
        QTest::newRow("a minus price") << 1 << "-200" << "单价不能是负数!";
        QTest::newRow("letters for a price") << 1 << "abc" << "单价中的\"abc\"不是有效的金额!";
        QTest::newRow("empty price") << 1 << " " << "请填写单价!";
    }

    void itemisedQuantityAndPrice()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestEnv env;
        const ChargingClinic c = ChargingClinic::make(env);
        auto w = openWindow<TfmJMB_Mx>(env, c.patient);
        QVERIFY(doubleClickRecord(w->grdItems, 0));
        w->twLines->item(0, column)->setText(typed);
        QCOMPARE(env.prompter.texts_(), QStringList{message});
        QCOMPARE(w->twLines->item(0, 1)->text(), QStringLiteral("150.00"));
        QCOMPARE(w->twLines->item(0, 2)->text(), QStringLiteral("1"));
        QCOMPARE(w->edtDue->text(), QStringLiteral("150"));
        QVERIFY(w->save());
        const auto [lines, header] = linesAndHeader(env, w->bill()->number);
        QCOMPARE(lines, Money::Fen(15000));
        QCOMPARE(header, Money::Fen(15000));
    }

    // A discount taken from item amounts that are not numbers is stopped with
    // "实数错误,继续操作不会影响!", and the rate shown stays the one in force.
    void discountOnItemsThatAreNotNumbers()
    {
        TestEnv env;
        const ChargingClinic c = ChargingClinic::make(env);
        auto w = openWindow<Tfm_JmsfNew>(env, c.patient);
        typeInto(w->itemFields[0], QStringLiteral("150"));
        typeInto(w->itemFields[1], QStringLiteral("8o"));
        QCOMPARE(w->itemFields[1]->palette().color(QPalette::Text), QColor(Qt::red));
        env.prompter.clear();
        pick(w->cbRate, QStringLiteral("0.80"));
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("实数错误,继续操作不会影响!")});
        QCOMPARE(w->cbRate->currentText(), QStringLiteral("1.00"));
        QCOMPARE(w->edtReduced->text(), QStringLiteral("150"));
        QVERIFY(!w->amounts().rate());
        typeInto(w->itemFields[1], QStringLiteral("80"));
        pick(w->cbRate, QStringLiteral("0.80"));
        QCOMPARE(w->edtReduced->text(), QStringLiteral("184"));
    }

    // Every line is stored with its bill's date, so the line queries find an
    // itemised bill by its day.
    void linesCarryTheirBillsDate()
    {
        TestEnv env;
        const ChargingClinic c = ChargingClinic::make(env);
        const QDate today = env.clock.today(), yesterday = today.addDays(-1);
        auto w = savedItemisedBill(env, c);
        QVERIFY(w);
        auto back = openWindow<TfmJMB_Mx>(env, c.other);
        QVERIFY(doubleClickRecord(back->grdItems, 2));
        back->details->deDate->setNullableDate(yesterday);
        QVERIFY(back->save());
        for (const auto &[day, patient, items] : {std::tuple{today, QStringLiteral("张三"), 2}, std::tuple{yesterday, QStringLiteral("李四"), 1}}) {
            const ChargeStatement s = ChargeQueries::lines(env.db.dialect(), ChargeFilter::days(day, day));
            QSqlQuery q = env.db.query(s.sql, s.values);
            int n = 0;
            while (q.next()) {
                ++n;
                QCOMPARE(q.value(QStringLiteral("Patient_Name")).toString(), patient);
            }
            QCOMPARE(n, items);
        }
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge WHERE CREATEDATE IS NULL")), 0);
    }

    // 收缴欠费 paid by "扣减预付款" takes the payment out of the advance by the
    // rule of the bill windows: not without a balance, never more than it.
    void arrearsPaidFromTheAdvance()
    {
        TestEnv env;
        const ChargingClinic c = ChargingClinic::make(env);
        ChargingClinic::oldBill(env, c.patient, 350, 0);
        auto w = openWindow<TfmQFSK>(env, c.patient);
        QVERIFY(w);
        pick(w->cbMethod, Bill::kDeductAdvance);
        QCOMPARE(env.prompter.last(), ChargeParts::kNoAdvance);
        QCOMPARE(w->cbMethod->currentText(), QStringLiteral("现金"));

        ChargingClinic::advance(env, c.patient, 80);
        typeInto(w->edtPaid, QStringLiteral("100"));
        pick(w->cbMethod, Bill::kDeductAdvance);
        QCOMPARE(w->cbMethod->currentText(), Bill::kDeductAdvance);
        QVERIFY(w->save());
        QCOMPARE(BillStore::advanceBalance(env.db, c.patient), Money::Fen(0));
        QCOMPARE(BillStore::arrears(env.db, c.patient), Money::Fen(25000));
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Yfk_zc, Yfk_ysdj FROM Oral_Ysk WHERE Yfk_zc IS NOT NULL"));
        QVERIFY(q.next());
        QCOMPARE(Money::fromStore(q.value(0)), Money::Fen(8000));
        QCOMPARE(q.value(1).toString(), w->bill()->number);
        QVERIFY(!q.next());
    }

    // A bill paid from the advance keeps its payment and its method: a second
    // save that changes them is refused and the stored bill stays as it was.
    void paymentAndDeductionChangeTogetherOrNotAtAll()
    {
        TestEnv env;
        const ChargingClinic c = ChargingClinic::make(env);
        ChargingClinic::advance(env, c.patient, 500);
        auto w = openWindow<Tfm_JmsfNew>(env, c.patient);
        typeInto(w->itemFields[2], QStringLiteral("100"));
        pick(w->details->cbMethod, Bill::kDeductAdvance);
        QVERIFY(w->save());
        const QString number = w->bill()->number;
        typeInto(w->edtPaid, QStringLiteral("160"));
        env.prompter.clear();
        QVERIFY(!w->save());
        QCOMPARE(env.prompter.texts_(), QStringList{BillStore::kAdvancePaidFixed});
        pick(w->details->cbMethod, QStringLiteral("现金"));
        typeInto(w->edtPaid, QStringLiteral("100"));
        QVERIFY(!w->save());
        QCOMPARE(env.prompter.last(), BillStore::kAdvancePaidFixed);
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Charge_Sskx, Charge_Fkfs FROM Oral_ChargeMain WHERE Charge_dh=?"), {number});
        QVERIFY(q.next());
        QCOMPARE(Money::fromStore(q.value(0)), Money::Fen(10000));
        QCOMPARE(q.value(1).toString(), Bill::kDeductAdvance);
        QCOMPARE(BillStore::advanceBalance(env.db, c.patient), Money::Fen(40000));
        // The memo alone may change.
        pick(w->details->cbMethod, Bill::kDeductAdvance);
        typeInto(w->details->edtMemo, QStringLiteral("已付"));
        QVERIFY(w->save());

        // A cash bill does not become one paid from the advance after it is stored.
        w->choosePatient(c.patient);
        QVERIFY(w->save());
        pick(w->details->cbMethod, Bill::kDeductAdvance);
        env.prompter.clear();
        QVERIFY(!w->save());
        QCOMPARE(env.prompter.texts_(), QStringList{BillStore::kNoLateDeduction});
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Ysk WHERE Yfk_zc IS NOT NULL")), 1);
    }

    // 预付款处理 shows its totals: 合计栏 with the sums on both movement grids,
    // 记录数 and the balance under the statistics; the pickers count their rows.
    void totalsAndCountsShown()
    {
        TestEnv env;
        const ChargingClinic c = ChargingClinic::make(env);
        ChargingClinic::advance(env, c.patient, 500);
        ChargingClinic::advance(env, c.patient, 120.5);
        auto w = openWindow<Tfm_YFK>(env, c.patient);
        QVERIFY(w);
        for (GridView *g : {w->grdMoves, w->grdRefundMoves}) {
            QVERIFY(g->isFooterVisible());
            QCOMPARE(g->footerText(0), QStringLiteral("合计栏"));
            QCOMPARE(g->footerText(1), QStringLiteral("620.50"));
        }
        QVERIFY(w->grdStats->isFooterVisible());
        QCOMPARE(w->grdStats->footerText(0), QStringLiteral("记录数:2"));
        QCOMPARE(w->grdStats->footerText(6), QStringLiteral("620.5"));

        auto itemised = openWindow<TfmJMB_Mx>(env, qint64(0));
        QVERIFY(itemised->grdItems->isFooterVisible());
        QCOMPARE(itemised->grdItems->footerText(0), QStringLiteral("计数: 3"));
        itemised->band->btnFind->click();
        typeText(itemised->pnlPatient->edtSearch, QStringLiteral("张"));
        QVERIFY(itemised->pnlPatient->grid->isFooterVisible());
        QCOMPARE(itemised->pnlPatient->grid->footerText(0), QStringLiteral("计数: 1"));
    }

    // Recharges and refunds read their amount by the same rule; nothing and 0
    // keep their own message.
    void advanceAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("stored");
        QTest::newRow("empty") << "" << "请正确填写金额!" << 0.0;
        QTest::newRow("zero") << "0.00" << "请正确填写金额!" << 0.0;
        QTest::newRow("letters") << "500元" << "本次充值金额中的\"500元\"不是有效的金额!" << 0.0;
        QTest::newRow("exponent") << "5e2" << "本次充值金额中的\"5e2\"不是有效的金额!" << 0.0;
        QTest::newRow("three decimals") << "1.005" << "本次充值金额最多只能有两位小数!" << 0.0;
        QTest::newRow("thousands") << "1,000" << "数据已经成功保存!" << 1000.0;
        QTest::newRow("negative as typed") << "-20" << "数据已经成功保存!" << -20.0;
    }

    void advanceAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(double, stored);
        TestEnv env;
        const ChargingClinic c = ChargingClinic::make(env);
        auto w = openWindow<Tfm_YFK>(env, c.patient);
        w->btnAdd->click();
        typeInto(w->edtAmount, typed);
        w->btnRecharge->click();
        QCOMPARE(env.prompter.last(), message);
        QCOMPARE(Money::fromStore(env.db.scalar(QStringLiteral("SELECT SUM(Yfk_je) FROM Oral_Ysk"))), Money::fromDouble(stored));
    }
};

CLINIC_TEST(ChargingAmountsTest)
#include "ChargingAmountsTest.moc"
