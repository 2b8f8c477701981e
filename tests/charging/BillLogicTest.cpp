/*
 * Tests the money side of a bill in two layers. BillAmounts does the arithmetic of the bill window
 * without a database, and BillStore writes header, lines and advance deduction and works out
 * arrears and balance from the tables. The money table runs both in a row: it enters a case as the
 * user would, copies the amounts into a Bill, saves it and compares the store. The other tests
 * take up bill numbers, repeated, refused and failing saves, advance movements, the demo data and
 * two connections writing at once. Amounts are whole fen in the code and yuan in the table
 * columns.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/Builders.h"

#include "app/DemoClinic.h"
#include "charging/BillAmounts.h"
#include "charging/Bills.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <atomic>

using Fen = Money::Fen;

namespace {

// The cases are written in yuan, as the user sees them, and turned into whole fen here, so the
// comparisons are exact: 33.33 becomes 3333.
Fen yuan(double y) { return Money::fromDouble(y); }

qint64 count(TestEnv &env, const QString &sql, const QVariantList &values = {})
{
    return env.db.scalar(sql, values).toLongLong();
}

// A case of the money table: the patient's history, what the user does in the
// bill window, and what the fields and the store then hold.
struct MoneyCase {
    const char *name;
    // Earlier bills make up the arrears the patient comes with: 150 due and 0 paid leave 150
    // owing.
    QList<QPair<double, double>> earlierBills;  // Charge_YH, Charge_Sskx; -1 leaves an amount empty
    QList<double> advance;                      // Yfk_je of earlier recharges
    QList<double> items;                        // the item fields, in order
    int rate;                                   // 0: no discount picked
    double reduced;                             // -1: 优惠后费用 not typed
    double paid;                                // -1: 实际交纳 not typed
    // Only Bill::kDeductAdvance touches the advance balance; a cash case leaves it alone.
    QString method;
    // expected
    double due, total, yh, sskx, owedNow, owedTotal;
    // Items of 0 or less become no line, so the amounts 0, -50 and 80 leave one.
    int lines;
    double deducted, arrearsAfter, balanceAfter;
};

} // namespace

// The bill arithmetic and the bill store: amounts in whole fen, the steps of
// the bill window, arrears and advance balance, bill numbers and the one
// transactional save.
class BillLogicTest : public QObject {
    Q_OBJECT

private slots:
    void moneyTable()
    {
        const QString cash = QStringLiteral("现金"), deduct = Bill::kDeductAdvance;
        // Take the case that pays less: arrears of 40, one item of 100, 70 paid. Due is 100, the
        // total 100 + 40 = 140, this bill owes 100 - 70 = 30 and the patient 140 - 70 = 70. In the
        // deduction with balance 80 the bill counts as paid with its full 100, while 80 is taken
        // from the advance, so no arrears and no balance are left.
        const MoneyCase cases[] = {
            {"discount 0.80 on 250", {}, {}, {150, 100}, 80, -1, -1, cash, 250, 200, 200, 200, 0, 0, 2, 0, 0, 0},
            {"paying 300 on 200 with arrears 150", {{150, 0}}, {}, {200}, 0, -1, 300, cash, 200, 350, 200, 300, 0, 50, 1, 0, 50, 0},
            {"deduction with balance 80", {}, {80}, {100}, 0, -1, -1, deduct, 100, 100, 100, 100, 0, 0, 1, 80, 0, 0},
            {"deduction with balance 120", {}, {120}, {100}, 0, -1, -1, deduct, 100, 100, 100, 100, 0, 0, 1, 100, 0, 20},
            {"arrears 350 paid 200 without items", {{350, -1}}, {}, {}, 0, -1, 200, cash, 0, 350, 0, 200, 0, 150, 0, 0, 150, 0},
            {"header without lines", {}, {}, {0, 0}, 0, -1, -1, cash, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {"0 and negative amounts ignored", {}, {}, {0, -50, 80}, 0, -1, -1, cash, 80, 80, 80, 80, 0, 0, 1, 0, 0, 0},
            {"0.1 + 0.2 exact to the fen", {}, {}, {0.1, 0.2}, 0, -1, 0.3, cash, 0.3, 0.3, 0.3, 0.3, 0, 0, 2, 0, 0, 0},
            {"paying less leaves this bill owing", {{40, 0}}, {}, {100}, 0, -1, 70, cash, 100, 140, 100, 70, 30, 70, 1, 0, 70, 0},
            {"a typed reduction: 共计应收 stays", {{50, 0}}, {}, {200}, 0, 150, -1, cash, 200, 250, 150, 150, 0, 100, 1, 0, 50, 0},
            {"discount rounds to the fen", {}, {}, {33.33}, 85, -1, -1, cash, 33.33, 28.33, 28.33, 28.33, 0, 0, 1, 0, 0, 0},
            {"overpaying gives a credit", {{100, 0}}, {}, {50}, 0, -1, 200, cash, 50, 150, 50, 200, 0, -50, 1, 0, -50, 0},
        };
        for (const MoneyCase &c : cases) {
            // A new database for every case, so that bills and advances of one case do not count
            // in the next.
            TestEnv env;
            const QByteArray n = c.name;
            const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
            int k = 0;
            // The negative marker becomes a null, not a 0, so these cases also show that arrears
            // can be added up over empty amounts.
            for (const auto &[yh, paid] : c.earlierBills)
                addBill(env.db, QStringLiteral("old%1").arg(++k), pid,
                        {{QStringLiteral("Charge_YH"), yh < 0 ? QVariant() : QVariant(yh)},
                         {QStringLiteral("Charge_Sskx"), paid < 0 ? QVariant() : QVariant(paid)}});
            for (double a : c.advance)
                env.db.insertRow(QStringLiteral("Oral_Ysk"), {{QStringLiteral("Hz_ID"), pid}, {QStringLiteral("Yfk_je"), a}});

            BillAmounts amounts;
            // The order follows the window. Arrears have to be known for the total, and entering
            // has to be on before the items arrive, because otherwise the items change the amount
            // due and nothing else.
            amounts.setPriorArrears(BillStore::arrears(env.db, pid));
            amounts.setEntering(true);
            QList<BillAmounts::Item> items;
            for (int i = 0; i < c.items.size(); ++i)
                items << BillAmounts::Item{i + 1, yuan(c.items[i])};
            amounts.setItemAmounts(items);
            // Discount, reduced amount and payment come in this order because each step sets the
            // amounts after it: a rate sets the reduced amount, and that sets the payment. Items
            // set after the rate would drop the discount again.
            if (c.rate)
                amounts.chooseRate(c.rate);
            if (c.reduced >= 0)
                amounts.setReduced(yuan(c.reduced));
            if (c.paid >= 0)
                amounts.setPaid(yuan(c.paid));
            // One test function runs through all cases, so the name of the case goes along as the
            // message; otherwise a failure would not tell which one it was.
            QVERIFY2(amounts.due() == yuan(c.due), n);
            QVERIFY2(amounts.totalReceivable() == yuan(c.total), n);
            QVERIFY2(amounts.reduced() == yuan(c.yh), n);
            QVERIFY2(amounts.paid() == yuan(c.sskx), n);
            QVERIFY2(amounts.owedNow() == yuan(c.owedNow), n);
            QVERIFY2(amounts.owedTotal() == yuan(c.owedTotal), n);
            QVERIFY2(amounts.lines().size() == c.lines, n);

            BillStore store(env.db, env.ctx->login, env.clock);
            Bill bill = store.start(pid);
            bill.receivable = amounts.receivable();
            bill.rate = amounts.rate();
            bill.reduced = amounts.reduced();
            bill.paid = amounts.paid();
            bill.method = c.method;
            // lines() has already left out the items without a positive amount. The amount goes in
            // as the price, with no count.
            for (const auto &i : amounts.lines())
                bill.lines << BillLine{i.itemId, i.amount, std::nullopt, {}};
            // save() returns what was taken from the advance: the payment, but no more than the
            // balance. 100 against a balance of 80 gives 80, against 120 it gives 100. It also
            // fills in bill.id, which is used below.
            QVERIFY2(store.save(bill) == yuan(c.deducted), n);
            // Now with the new bill in it: 150 owed before and 300 paid on 200 leave 150 - 100 =
            // 50. With the typed reduction this is 50 while owedTotal() shows 100, because the
            // window's total keeps the unreduced 200.
            QVERIFY2(BillStore::arrears(env.db, pid) == yuan(c.arrearsAfter), n);
            QVERIFY2(BillStore::advanceBalance(env.db, pid) == yuan(c.balanceAfter), n);
            QVERIFY2(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge WHERE Charge_dh=?"), {bill.number}) == c.lines, n);
            // What reaches the store is exact to the fen, so "only bills with arrears" finds none where none is owed.
            QVERIFY2(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain WHERE Charge_dh=? AND Charge_YH-Charge_Sskx>0"),
                           {bill.number}) == (c.yh - c.sskx > 0.001 ? 1 : 0), n);
            // The deduction is a row of its own, tied to the bill by the number in Yfk_ysdj. Both
            // sides name the bill in their memo, so either can be traced to the other.
            if (c.deducted > 0) {
                QSqlQuery q = env.db.query(QStringLiteral("SELECT Yfk_zc, Yfk_ysdj, Yfk_Memo FROM Oral_Ysk WHERE Yfk_zc IS NOT NULL"));
                QVERIFY2(q.next(), n);
                QCOMPARE(Money::fromStore(q.value(0)), yuan(c.deducted));
                QCOMPARE(q.value(1).toString(), bill.number);
                QCOMPARE(q.value(2).toString(), QStringLiteral("为%1单付款!").arg(bill.number));
                QCOMPARE(env.db.scalar(QStringLiteral("SELECT Memo_bz FROM Oral_ChargeMain WHERE ID=?"), {bill.id}).toString(),
                         QStringLiteral("扣减预付款:") + bill.number);
            }
        }
    }

    void aChangedItemDropsTheDiscountFromTheAmounts()
    {
        // Needs no database: BillAmounts holds the state of the window on its own.
        BillAmounts a;
        a.setEntering(true);
        a.setItemAmounts({{1, 25000}});
        a.chooseRate(80);
        // 80 percent of 25000 fen.
        QCOMPARE(a.reduced(), Fen(20000));
        // The second item has an amount of 0 and adds no line, yet setting the items again is
        // enough to put the amounts back to the undiscounted 25000.
        a.setItemAmounts({{1, 25000}, {2, 0}});
        QCOMPARE(a.receivable(), Fen(25000));
        QCOMPARE(a.reduced(), Fen(25000));
        QCOMPARE(a.paid(), Fen(25000));
        QCOMPARE(a.rate(), 80); // the drop-down still shows it and it is stored
        // Each line is written as item ID, equals sign and amount in yuan, closed by a bar; the
        // item with 0 is left out.
        QCOMPARE(a.lineList(), QStringLiteral("1=250|"));
    }

    void amountsFollowTheItemsOnlyWhileEntering()
    {
        BillAmounts a;
        // setEntering() is never called here. The amount due still follows the items, 12000 + 4000
        // = 16000, but the total stays 0 in spite of the arrears, and the reduced amount stays
        // empty.
        a.setPriorArrears(1000);
        a.setItemAmounts({{3, 12000}, {7, 4000}});
        QCOMPARE(a.due(), Fen(16000));
        QCOMPARE(a.totalReceivable(), Fen(0));
        QVERIFY(!a.reduced());
        QCOMPARE(a.lineList(), QStringLiteral("3=120|7=40|"));
    }

    void moneyTexts()
    {
        // The comma between the thousands is skipped and one decimal counts as tenths: 1234.5 yuan
        // are 123450 fen.
        QCOMPARE(Money::parse(QStringLiteral("1,234.5")), Fen(123450));
        // Blanks around the amount and a minus sign are allowed.
        QCOMPARE(Money::parse(QStringLiteral(" -3.25 ")), Fen(-325));
        // Typed amounts are read by the amount rule: no third decimal, no exponent.
        QVERIFY(!Money::parse(QStringLiteral(" -3.255 ")));
        QVERIFY(!Money::parse(QStringLiteral("1e2")));
        QVERIFY(!Money::parse(QStringLiteral("12a")));
        QVERIFY(!Money::parse(QString()));
        // parse() gives no value for an empty field, so a caller can tell it from a typed 0;
        // parseOrZero() is for callers that need no such difference.
        QCOMPARE(Money::parseOrZero(QStringLiteral("  ")), Fen(0));
        // text() drops zeros at the end, so 1250 fen read 12.5, while text2() keeps two decimals
        // and shows 30 fen as 0.30.
        QCOMPARE(Money::text(20000), QStringLiteral("200"));
        QCOMPARE(Money::text(1250), QStringLiteral("12.5"));
        QCOMPARE(Money::text(-5), QStringLiteral("-0.05"));
        QCOMPARE(Money::text2(30), QStringLiteral("0.30"));
        QCOMPARE(Money::applyRate(3333, 85), Fen(2833)); // 28.3305
        QCOMPARE(Money::applyRate(10, 15), Fen(2));      // 1.5 fen rounds up
        // As a double the sum is not exactly 0.3; turning it into whole fen takes the difference
        // away.
        QCOMPARE(Money::fromDouble(0.1 + 0.2), Fen(30));
    }

    void billNumbers()
    {
        // Year, month, day, hour, minute, second and millisecond are joined without leading zeros:
        // 2011, 1, 3, 9, 5, 7 and 8. The length therefore varies, and a number cannot be split
        // back into its parts.
        QCOMPARE(BillStore::numberAt(QDateTime(QDate(2011, 1, 3), QTime(9, 5, 7, 8))), QStringLiteral("2011139578"));
        QCOMPARE(BillStore::numberAt(QDateTime(QDate(2010, 6, 30), QTime(16, 46, 5, 45))), QStringLiteral("201063016465" "45"));
        // The longest case, with two digits in each part from month to second and three for the
        // milliseconds: 4 + 5 * 2 + 3 = 17.
        QCOMPARE(BillStore::numberAt(QDateTime(QDate(2010, 12, 31), QTime(23, 59, 59, 999))).size(), 17);
    }

    void twoBillsInOneMillisecond()
    {
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
        BillStore store(env.db, env.ctx->login, env.clock);
        // The test clock stands still between the calls, so both bills get the same number.
        // start() only proposes it and reserves nothing.
        Bill a = store.start(pid), b = store.start(pid);
        QCOMPARE(a.number, b.number);
        a.lines << BillLine{1, 1000, {}, {}};
        b.lines << BillLine{2, 2000, {}, {}};
        store.save(a);
        // The first save has taken the number, so this one has to move on to the next free moment.
        // It writes the new number back into b, which is why a caller reads the number after the
        // save and not before.
        store.save(b);
        QVERIFY(a.number != b.number);
        // One millisecond further on is enough here.
        QCOMPARE(b.number, BillStore::numberAt(env.clock.now().addMSecs(1)));
        // The line has to follow its bill to the new number. Stored under the old one it would
        // count as a second line of bill a.
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge WHERE Charge_dh=? AND Charge_ID=2"), {b.number}), 1);
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge WHERE Charge_dh=?"), {a.number}), 1);
    }

    void twoMomentsWithTheSameDigits()
    {
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
        BillStore store(env.db, env.ctx->login, env.clock);
        // Without leading zeros 1 and 15 read the same as 11 and 5: 01:15 and 11:05 both give 115
        // between the date and the seconds. Two bills almost ten hours apart so arrive at one
        // number.
        env.clock.set(QDateTime(QDate(2024, 3, 5), QTime(1, 15, 30, 250)));
        Bill early = store.start(pid);
        store.save(early);
        env.clock.set(QDateTime(QDate(2024, 3, 5), QTime(11, 5, 30, 250)));
        Bill late = store.start(pid);
        QCOMPARE(late.number, early.number);
        store.save(late);
        // Again settled by moving a millisecond on, from 250 to 251.
        QCOMPARE(late.number, QStringLiteral("202435115302" "51"));
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")), 2);
    }

    void aSecondSaveUpdatesTheHeaderOnly()
    {
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
        env.db.insertRow(QStringLiteral("Oral_Ysk"), {{QStringLiteral("Hz_ID"), pid}, {QStringLiteral("Yfk_je"), 500.0}});
        BillStore store(env.db, env.ctx->login, env.clock);
        Bill bill = store.start(pid);
        bill.lines << BillLine{1, 10000, {}, {}} << BillLine{2, 5000, {}, {}};
        // The sum of the two lines, paid in full from an advance of 50000 fen.
        bill.reduced = bill.paid = 15000;
        bill.method = Bill::kDeductAdvance;
        QCOMPARE(store.save(bill), Fen(15000));
        // The amount after the reduction and the memo may still change on a stored bill; lines and
        // payment stay as they were, which the tests below require.
        bill.reduced = 14000;
        bill.memo = QStringLiteral("改");
        // Nothing is taken a second time, although the bill still says it is paid from the
        // advance. The two rows counted below in Oral_Ysk are the recharge and the one deduction:
        // 50000 - 15000 = 35000.
        QCOMPARE(store.save(bill), Fen(0));
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge")), 2);
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Ysk")), 2);
        QCOMPARE(BillStore::advanceBalance(env.db, pid), Fen(35000));
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Charge_YH, Charge_Memo, MODIFYMAN FROM Oral_ChargeMain"));
        QVERIFY(q.next());
        QCOMPARE(Money::fromStore(q.value(0)), Fen(14000));
        QCOMPARE(q.value(1).toString(), QStringLiteral("改"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("管理员"));
        // One header: the second save has updated the row and not added another.
        QVERIFY(!q.next());
    }

    // A stored bill's lines, and the payment its advance deduction was made
    // for, change only by deleting the bill: a save that changes them is
    // refused and writes nothing.
    void aStoredBillKeepsItsLinesAndItsAdvancePayment_data()
    {
        // A key for the branch below that makes the change; refusal is the message BillRefused has
        // to carry.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a line added") << "line added" << BillStore::kLinesFixed;
        QTest::newRow("a line removed") << "line removed" << BillStore::kLinesFixed;
        QTest::newRow("a quantity changed") << "quantity" << BillStore::kLinesFixed;
        QTest::newRow("a line price changed") << "price" << BillStore::kLinesFixed;
        QTest::newRow("the payment changed") << "paid" << BillStore::kAdvancePaidFixed;
        QTest::newRow("the payment emptied") << "paid emptied" << BillStore::kAdvancePaidFixed;
        QTest::newRow("paid in cash instead") << "method" << BillStore::kAdvancePaidFixed;
        QTest::newRow("a cash bill paid from the advance") << "late deduction" << BillStore::kNoLateDeduction;
    }

    void aStoredBillKeepsItsLinesAndItsAdvancePayment()
    {
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
        env.db.insertRow(QStringLiteral("Oral_Ysk"), {{QStringLiteral("Hz_ID"), pid}, {QStringLiteral("Yfk_je"), 500.0}});
        BillStore store(env.db, env.ctx->login, env.clock);
        Bill bill = store.start(pid);
        // Price times count: 8000 * 2 + 5000 * 1 = 21000, the payment set below.
        bill.lines << BillLine{1, 8000, 2, {}} << BillLine{2, 5000, 1, QStringLiteral("左下")};
        bill.receivable = bill.reduced = bill.paid = 21000;
        // The late deduction needs a bill first saved in cash, to be switched to the advance
        // afterwards. The other cases start with a deduction already made.
        bill.method = change == QLatin1String("late deduction") ? QStringLiteral("现金") : Bill::kDeductAdvance;
        store.save(bill);
        const Fen balance = BillStore::advanceBalance(env.db, pid);
        // A copy made after the save, so it is a stored bill like the original, and the original
        // stays as the measure for the checks at the end.
        Bill changed = bill;
        if (change == QLatin1String("line added"))
            changed.lines << BillLine{3, 100, 1, {}};
        else if (change == QLatin1String("line removed"))
            changed.lines.removeLast();
        else if (change == QLatin1String("quantity"))
            changed.lines[0].count = 3;
        else if (change == QLatin1String("price"))
            changed.lines[1].price = 5001;
        else if (change == QLatin1String("paid"))
            changed.paid = 16000;
        else if (change == QLatin1String("paid emptied"))
            changed.paid.reset();
        else if (change == QLatin1String("method"))
            changed.method = QStringLiteral("现金");
        else
            changed.method = Bill::kDeductAdvance;
        // A changed memo alone would be stored. Sent along here, it shows that a refusal stops the
        // whole save and not just the part that is fixed.
        changed.memo = QStringLiteral("改");
        try {
            store.save(changed);
            QFAIL("the change was stored");
        } catch (const BillRefused &e) {
            QCOMPARE(e.message(), refusal);
        }
        // The same two lines whether one was added or removed, so the refusal has to come before
        // the lines are touched.
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge")), 2);
        QCOMPARE(BillStore::advanceBalance(env.db, pid), balance);
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Charge_Sskx, Charge_Fkfs, Charge_Memo FROM Oral_ChargeMain"));
        QVERIFY(q.next());
        QCOMPARE(Money::fromStore(q.value(0)), Fen(21000));
        QCOMPARE(q.value(1).toString(), bill.method);
        // The memo is still empty, so nothing of the refused save has reached the header.
        QCOMPARE(q.value(2).toString(), QString());
    }

    void aFailedSaveStoresNothing()
    {
        if (TestEnv::onPostgres())
            QSKIP("the refusing trigger is written for SQLite; the transaction is the same on both engines");
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
        env.db.insertRow(QStringLiteral("Oral_Ysk"), {{QStringLiteral("Hz_ID"), pid}, {QStringLiteral("Yfk_je"), 500.0}});
        // Made after the recharge, it refuses exactly the row that takes the deduction. Header and
        // lines are acceptable in themselves, so they can be missing below only if the whole save
        // is rolled back.
        env.db.exec(QStringLiteral("CREATE TRIGGER refuse_zc BEFORE INSERT ON Oral_Ysk WHEN NEW.Yfk_zc IS NOT NULL "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        BillStore store(env.db, env.ctx->login, env.clock);
        Bill bill = store.start(pid);
        bill.lines << BillLine{1, 10000, {}, {}};
        bill.paid = 10000;
        bill.method = Bill::kDeductAdvance;
        QVERIFY_THROWS_EXCEPTION(DbError, store.save(bill));
        // The object must not claim to be stored either: with an ID left in it, the next attempt
        // would try to update a header that does not exist.
        QVERIFY(!bill.isStored());
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")), 0);
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge")), 0);
        // The recharge of 500 yuan is untouched.
        QCOMPARE(BillStore::advanceBalance(env.db, pid), Fen(50000));
    }

    void emptyAmountsCountAsZero()
    {
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
        // A patient without any rows gives 0 and not a missing value.
        QCOMPARE(BillStore::arrears(env.db, pid), Fen(0));
        QCOMPARE(BillStore::advanceBalance(env.db, pid), Fen(0));
        // Added up as doubles, 0.1 + 0.2 - 0.3 leaves a tiny remainder above 0 and the patient
        // would seem to owe something. In fen it is 10 + 20 - 30 = 0. The column left out of each
        // bill is null and counts as 0.
        addBill(env.db, QStringLiteral("a"), pid, {{QStringLiteral("Charge_YH"), 0.1}});
        addBill(env.db, QStringLiteral("b"), pid, {{QStringLiteral("Charge_YH"), 0.2}});
        addBill(env.db, QStringLiteral("c"), pid, {{QStringLiteral("Charge_Sskx"), 0.3}});
        QCOMPARE(BillStore::arrears(env.db, pid), Fen(0));
    }

    void advanceMovements()
    {
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
        AdvanceAccount acc(env.db, env.clock);
        QVERIFY(!acc.refund(pid, 100, QStringLiteral("退款"))); // no movement: exceeds the balance
        acc.recharge(pid, 50000, QStringLiteral("现金"), QStringLiteral("YF1"), QString());
        QCOMPARE(BillStore::advanceBalance(env.db, pid), Fen(50000));
        // The whole refund is refused when it exceeds the balance; it is not cut down to the 50000
        // that are there.
        QVERIFY(!acc.refund(pid, 60000, QStringLiteral("退款")));
        // Gives the ID of the new movement, or nothing when it was refused, so it is tested before
        // it is used.
        const auto id = acc.refund(pid, 20000, QStringLiteral("退款"));
        QVERIFY(id);
        QCOMPARE(BillStore::advanceBalance(env.db, pid), Fen(30000));
        // A refund is stored as a negative recharge in Yfk_je, unlike the deduction for a bill,
        // which goes into Yfk_zc.
        QCOMPARE(Money::fromStore(env.db.scalar(QStringLiteral("SELECT Yfk_je FROM Oral_Ysk WHERE ID=?"), {*id})), Fen(-20000));
        // The time comes from the clock handed to the account, not from the database server.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Yfk_date FROM Oral_Ysk WHERE ID=?"), {*id}).toDateTime(), env.clock.now());
        // The balance is worked out from the rows, so taking the refund away brings back the 20000
        // without a further entry.
        acc.remove(*id);
        QCOMPARE(BillStore::advanceBalance(env.db, pid), Fen(50000));
    }

    // The demo clinic bills through the same logic: its balances add up.
    void demoClinicBalancesAddUp()
    {
        TestEnv env;
        DemoClinic::Options demo;
        demo.patients = 80;
        // Dates the generated data by the test clock and not by the day the test runs.
        demo.today = env.clock.today();
        const DemoClinic::Counts c = DemoClinic::generate(env.db, demo);
        // Without bills, lines and advances the sums below would hold for an empty clinic as well.
        QVERIFY(c.bills > 0 && c.lines > 0 && c.advances > 0);
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")), qint64(c.bills));
        // As many different numbers as bills, so no two bills share one.
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(DISTINCT Charge_dh) FROM Oral_ChargeMain")), qint64(c.bills));
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge c WHERE NOT EXISTS "
                                           "(SELECT 1 FROM Oral_ChargeMain m WHERE m.Charge_dh=c.Charge_dh)")), 0);
        // Every deduction belongs to a bill paid from the advance, and no balance went below 0.
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Ysk y WHERE Yfk_zc IS NOT NULL AND NOT EXISTS "
                                           "(SELECT 1 FROM Oral_ChargeMain m WHERE m.Charge_dh=y.Yfk_ysdj "
                                           "AND m.Charge_Fkfs=?)"), {Bill::kDeductAdvance}), 0);
        // Keeps the check before it from passing just because there are no deductions.
        QVERIFY(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Ysk WHERE Yfk_zc IS NOT NULL")) > 0);
        // Takes each patient with an advance movement once, since the balance is worked out per
        // patient.
        QSqlQuery q = env.db.query(QStringLiteral("SELECT DISTINCT Hz_ID FROM Oral_Ysk"));
        while (q.next())
            QVERIFY(BillStore::advanceBalance(env.db, q.value(0).toLongLong()) >= 0);
        // Arrears payments are bills without lines and without an amount due.
        QVERIFY(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain WHERE Charge_YH IS NULL")) > 0);
    }

    // Two workstations saving at once: every bill its own number, every line kept.
    void twoWorkstationsAtOnce()
    {
        if (!TestEnv::onPostgres())
            QSKIP("two connections writing at once need the PostgreSQL server");
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
        // Options and login are copied before the threads start, so the workers do not reach into
        // env while they run.
        const DatabaseOptions options = env.db.options();
        const LoginContext login = env.ctx->login;
        // Both threads count in it, so it has to be atomic.
        std::atomic<int> failures{0};
        auto work = [&] {
            // Each thread opens a connection of its own, because a Qt SQL connection may only be
            // used in the thread that created it. It also makes the two act like separate
            // workstations.
            Database db;
            if (!db.open(options)) {
                ++failures;
                return;
            }
            Clock clock;
            BillStore store(db, login, clock);
            for (int i = 0; i < 200; ++i) {
                // Both threads may well propose the same number in the same millisecond. Settling
                // that is the task of save().
                Bill b = store.start(pid);
                for (int l = 1; l <= 3; ++l)
                    b.lines << BillLine{l, 100 * l, 1, {}};
                try {
                    store.save(b);
                } catch (const DbError &) {
                    // A clash that save() does not resolve and lets out as DbError is counted
                    // here, and the loop goes on with the next bill.
                    ++failures;
                }
            }
        };
        QThread *a = QThread::create(work), *b = QThread::create(work);
        a->start();
        b->start();
        // Gives false when the thread is still running after 50 seconds, so a mutual lock fails
        // the test and does not stop it for good.
        QVERIFY(a->wait(50000));
        QVERIFY(b->wait(50000));
        delete a;
        delete b;
        // Checked before the counts: 0 means both connections opened and none of the 400 saves
        // threw a DbError. The rows then have to be 2 * 200 bills and 400 * 3 lines.
        QCOMPARE(failures.load(), 0);
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")), 400);
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(DISTINCT Charge_dh) FROM Oral_ChargeMain")), 400);
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge")), 1200);
        // The total would not notice a line left under a number that its bill gave up in a clash;
        // this finds lines without a header.
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge c WHERE NOT EXISTS "
                                           "(SELECT 1 FROM Oral_ChargeMain m WHERE m.Charge_dh=c.Charge_dh)")), 0);
    }
};

CLINIC_TEST(BillLogicTest)
#include "BillLogicTest.moc"
