/*
 * Runs the statements built by ChargeQueries against seeded bills and compares what comes back.
 * QueryClinic supplies patients, doctors and items and writes the bills; a ChargeFilter becomes a
 * ChargeStatement, SQL text with its bound values, which read and valueOf execute and reduce to
 * strings or a single field. The tests that delete or correct a bill check the result through row
 * counts, balances and arrears. Amounts are Fen, whole hundredths, so a literal 10000 equals
 * Money::fromDouble(100).
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "charging/QueryFixture.h"

#include "charging/Bills.h"
#include "charging/ChargeQueries.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using Fen = Money::Fen;

namespace {

// The rows of a statement as "number:item" (lines) or numbers (bills), in order.
QStringList read(TestEnv &env, const ChargeStatement &s, const QString &second = {})
{
    QStringList out;
    QSqlQuery q = env.db.query(s.sql, s.values);
    while (q.next()) {
        // Columns are found by name, so the helper works for line and bill statements whatever the
        // order of their select lists.
        QString row = q.value(q.record().indexOf(QStringLiteral("charge_dh"))).toString();
        if (!second.isEmpty())
            row += u':' + q.value(q.record().indexOf(second)).toString();
        out << row;
    }
    return out;
}

// Returns one field of the zero-based row. A new query stands before its first record, so next()
// has to run row + 1 times. A result that is too short gives an invalid QVariant, which also
// answers true to isNull(), so a null check means something only for a row known to exist.
QVariant valueOf(TestEnv &env, const ChargeStatement &s, const QString &field, int row = 0)
{
    QSqlQuery q = env.db.query(s.sql, s.values);
    for (int i = 0; i <= row; ++i)
        if (!q.next())
            return {};
    return q.value(q.record().indexOf(field));
}

} // namespace

// The charge queries on both engines: which lines and bills each filter finds
// (whole days, every condition bound), the whole-bill delete with its advance
// deduction, the correction of a bill, the running statement and the sums the
// charts draw.
class ChargeQueriesTest : public QObject {
    Q_OBJECT

private slots:
    void lineAndBillFilters()
    {
        TestEnv env;
        QueryClinic c(env);
        const QDate d(2024, 3, 1);
        // A simple bill (amounts typed, no quantities) and two itemised ones.
        c.bill(QStringLiteral("B1"), c.zhang, c.drWang, d, 200, 200, {{c.clean, 120, {}}, {c.fill, 80, {}}});
        // Two at 100 make a line amount of 200, and 150 paid leaves 50 owed. B3 owes 50 as well
        // but lies 40 days back, outside the range most cases use.
        c.bill(QStringLiteral("B2"), c.li, c.drLi, d.addDays(1), 200, 150, {{c.pull, 100, 2}});
        c.bill(QStringLiteral("B3"), c.zhao, c.drWang, d.addDays(-40), 50, 0, {{c.fill, 50, 1}});
        // Lines whose item, doctor or header is gone never show.
        c.bill(QStringLiteral("B4"), c.zhang, 999, d, 10, 10, {{c.clean, 10, 1}});
        // This line has a valid item and a date inside the range, so the lack of a header is what
        // keeps it out of the results.
        env.db.insertRow(QStringLiteral("Oral_Charge"), {{QStringLiteral("Charge_dh"), QStringLiteral("NOHEAD")},
                                                         {QStringLiteral("Charge_ID"), c.clean},
                                                         {QStringLiteral("CREATEDATE"), d}});
        const Dialect &dl = env.db.dialect();
        // Starts from a range of 30 days before d to 3 days after it, which leaves out B3, and
        // lets the case add its own condition. A case that needs other dates builds its filter
        // from an empty one.
        auto f = [&](auto set) {
            ChargeFilter x = ChargeFilter::days(d.addDays(-30), d.addDays(3));
            set(x);
            return x;
        };
        struct Case {
            const char *name;
            ChargeFilter filter;
            QStringList lines; // number:item
            QStringList bills;
        };
        // Lines are expected by bill number, bills by date: without a filter B3 is the last of the
        // lines but the first of the bills. B4 shows among the bills although its doctor is
        // unknown, while its line stays out, so the two lists of a case may differ.
        const QList<Case> cases{
            {"range", f([](ChargeFilter &) {}), {"B1:洁牙", "B1:补牙", "B2:拔牙"}, {"B1", "B4", "B2"}},
            {"every line and bill", ChargeFilter{}, {"B1:洁牙", "B1:补牙", "B2:拔牙", "B3:补牙"}, {"B3", "B1", "B4", "B2"}},
            {"doctor initials: only his lines, once each", f([](ChargeFilter &x) { x.doctor = QStringLiteral("wjg"); }),
             {"B1:洁牙", "B1:补牙"}, {"B1"}},
            {"doctor name part", f([](ChargeFilter &x) { x.doctor = QStringLiteral("明"); }), {"B2:拔牙"}, {"B2"}},
            {"patient name", f([](ChargeFilter &x) { x.patientName = QStringLiteral("李"); }), {"B2:拔牙"}, {"B2"}},
            {"patient initials in any case", f([](ChargeFilter &x) { x.patientInitials = QStringLiteral("ZS"); }),
             {"B1:洁牙", "B1:补牙"}, {"B1", "B4"}},
            {"a quote or % in the text is only text", f([](ChargeFilter &x) { x.patientName = QStringLiteral("%' OR '1'='1"); }),
             {}, {}},
            {"doctor of the quick list, one month", [&] {
                 // The filter is built and returned on the spot because it needs a month in place
                 // of f's range. Forty days before 1 March 2024 is 21 January, so month 1 finds B3
                 // and leaves out B1, the same doctor's bill of March.
                 ChargeFilter x;
                 x.doctorId = c.drWang;
                 x.range = ChargeFilter::month(2024, 1);
                 return x;
             }(), {"B3:补牙"}, {"B3"}},
            {"arrears only", f([](ChargeFilter &x) { x.arrearsOnly = true; }), {"B2:拔牙"}, {"B2"}},
        };
        for (const Case &k : cases) {
            QCOMPARE(read(env, ChargeQueries::lines(dl, k.filter), QStringLiteral("item_name")), k.lines);
            QCOMPARE(read(env, ChargeQueries::bills(dl, k.filter)), k.bills);
        }
        // The simple bill's lines have no quantity and no amount; the itemised line both.
        const ChargeStatement all = ChargeQueries::lines(dl, ChargeFilter{});
        // Rows 0 and 1 are B1's lines and row 2 is B2's, as the unfiltered case above has shown,
        // so null here means an empty field and not a missing row.
        QVERIFY(valueOf(env, all, QStringLiteral("charge_count"), 0).isNull());
        QVERIFY(valueOf(env, all, QStringLiteral("amount"), 0).isNull());
        // Quantity 2 times price 100.
        QCOMPARE(Money::fromStore(valueOf(env, all, QStringLiteral("amount"), 2)), Money::fromDouble(200));
        // 200 due and 150 paid owe 50; the simple bill's header shows its amounts.
        QCOMPARE(Money::fromStore(valueOf(env, ChargeQueries::bills(dl, f([](ChargeFilter &x) { x.arrearsOnly = true; })),
                                          QStringLiteral("owed"))),
                 Money::fromDouble(50));
        QCOMPARE(read(env, ChargeQueries::billLines(QStringLiteral("B1")), QStringLiteral("item_name")),
                 QStringList({"B1:洁牙", "B1:补牙"}));
    }

    void wholeDaysAcrossMidnight()
    {
        TestEnv env;
        QueryClinic c(env);
        const QDate from(2024, 3, 1), to(2024, 3, 2);
        // The times lie directly on both sides of each edge, one millisecond apart. An end bound
        // taken as the bare date of the last day would lose the last evening, and one that
        // includes the next midnight would let in a bill too many.
        const QList<QPair<QString, QDateTime>> at{
            {"before", QDateTime(from.addDays(-1), QTime(23, 59, 59, 999))},
            {"first midnight", QDateTime(from, QTime(0, 0))},
            {"last evening", QDateTime(to, QTime(23, 59, 59, 999))},
            {"next midnight", QDateTime(to.addDays(1), QTime(0, 0))},
        };
        for (const auto &[number, when] : at)
            c.bill(number, c.zhang, c.drWang, when, 10, 0, {{c.clean, 10, 1}});
        const ChargeFilter range = ChargeFilter::days(from, to);
        // The two names sort the same way by text as by time, so one expected list serves the
        // lines, ordered by number, and the bills, ordered by date.
        const QStringList inside{"first midnight", "last evening"};
        QCOMPARE(read(env, ChargeQueries::lines(env.db.dialect(), range)), inside);
        QCOMPARE(read(env, ChargeQueries::bills(env.db.dialect(), range)), inside);
        QCOMPARE(read(env, ChargeQueries::patientBills(c.zhang, qMakePair(from, to))), inside);
        // One day: from its midnight to the last moment before the next.
        QCOMPARE(read(env, ChargeQueries::bills(env.db.dialect(), ChargeFilter::days(to, to))), QStringList{"last evening"});
    }

    // A long range lists the same lines in the same order as any range does
    // (bill number, then line), and on SQLite reads them in that order instead
    // of sorting the range first: the list shows its first rows at once.
    void longRangesComeInListOrderWithoutSorting()
    {
        TestEnv env;
        QueryClinic c(env);
        // The year up to 5 March 2024 contains 29 February, so from lies 366 days before to and is
        // the first day of the 366-day case below.
        const QDate to(2024, 3, 5), from = to.addYears(-1);
        // Numbers that do not follow the dates; a bill whose lines were stored in
        // turns with another's; a line dated outside the range on a bill inside it.
        c.bill(QStringLiteral("B9"), c.zhang, c.drWang, to, 10, 10, {{c.clean, 10, 1}});
        c.bill(QStringLiteral("B10"), c.li, c.drLi, from, 20, 20, {{c.fill, 20, 1}});
        // One day before the year begins: missing from the 366-day case, present in the 3650-day
        // one.
        c.bill(QStringLiteral("B2"), c.zhao, c.drWang, from.addDays(-1), 30, 30, {{c.pull, 30, 1}});
        c.bill(QStringLiteral("B100"), c.zhang, c.drLi, to.addDays(-100), 40, 40, {{c.pull, 40, 1}});
        // Adds a line to an existing bill without touching its header. Called after the other
        // bills are written, it separates the lines of one bill in storage, so reading them in
        // stored order would not keep them together.
        auto line = [&](const char *number, qint64 item, const QDate &day) {
            env.db.insertRow(QStringLiteral("Oral_Charge"), {{QStringLiteral("Charge_dh"), QString::fromUtf8(number)},
                                                             {QStringLiteral("Charge_ID"), item},
                                                             {QStringLiteral("Charge_Price"), 5},
                                                             {QStringLiteral("CREATEDATE"), QDateTime(day, QTime(0, 0))}});
        };
        line("B9", c.fill, to);
        // The header of B10 lies inside the year but this line falls one day after every range
        // tested, so the line's own date decides and 洁牙 never shows for B10.
        line("B10", c.clean, to.addDays(1));
        line("B100", c.clean, to.addDays(-100));
        c.bill(QStringLiteral("B5"), c.li, c.drLi, to.addDays(-62), 50, 50, {{c.clean, 50, 1}});
        const Dialect &dl = env.db.dialect();
        // The first number is how many days before to the range starts. B5 lies exactly 62 days
        // back, so it is missing at 61 and present at 62. Bill numbers compare as text, which puts
        // B10 and B100 before B2.
        const QList<QPair<int, QStringList>> cases{
            {2, {"B9:洁牙", "B9:补牙"}},
            {61, {"B9:洁牙", "B9:补牙"}},
            {62, {"B5:洁牙", "B9:洁牙", "B9:补牙"}},
            {366, {"B10:补牙", "B100:拔牙", "B100:洁牙", "B5:洁牙", "B9:洁牙", "B9:补牙"}},
            {3650, {"B10:补牙", "B100:拔牙", "B100:洁牙", "B2:拔牙", "B5:洁牙", "B9:洁牙", "B9:补牙"}},
        };
        for (const auto &[days, expected] : cases)
            QCOMPARE(read(env, ChargeQueries::lines(dl, ChargeFilter::days(to.addDays(-days), to)), QStringLiteral("item_name")),
                     expected);
        if (dl.isPostgres())
            return; // PostgreSQL chooses its plan by the table's statistics
        // Returns SQLite's description of how it would run the statement, one step per line.
        // Column 3 of EXPLAIN QUERY PLAN holds the readable text of a step. The same values are
        // bound as for a real run.
        auto plan = [&](const ChargeStatement &s) {
            QStringList steps;
            QSqlQuery q = env.db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + s.sql, s.values);
            while (q.next())
                steps << q.value(3).toString();
            return steps.join(u'\n');
        };
        const ChargeFilter year = ChargeFilter::days(from, to);
        // SQLite reports a separate sort as a temporary B-tree for ORDER BY, so the absence of
        // those words means the rows are already read in list order. Ranged and unlimited
        // statements are both checked, and a failure prints the plan.
        for (const ChargeStatement &s : {ChargeQueries::lines(dl, year), ChargeQueries::lines(dl, ChargeFilter{}),
                                         ChargeQueries::bills(dl, year), ChargeQueries::bills(dl, ChargeFilter{})})
            QVERIFY2(!plan(s).contains(QStringLiteral("ORDER BY")), qPrintable(plan(s)));
        // The dates of a year's lines are checked in the index, not in each line's row.
        QVERIFY2(plan(ChargeQueries::lines(dl, year)).contains(QStringLiteral("ix_charge_dh_created")),
                 qPrintable(plan(ChargeQueries::lines(dl, year))));
    }

    void deleteBillReturnsTheAdvance()
    {
        TestEnv env;
        QueryClinic c(env);
        AdvanceAccount advance(env.db, env.clock);
        // 500 paid in advance, of which the bill below takes 200.
        advance.recharge(c.zhang, Money::fromDouble(500), QStringLiteral("现金"), QStringLiteral("R1"), {});
        BillStore store(env.db, env.ctx->login, env.clock);
        Bill b = store.start(c.zhang);
        b.doctorId = c.drWang;
        b.lines = {BillLine{c.clean, Money::fromDouble(120), {}, {}}, BillLine{c.fill, Money::fromDouble(80), {}, {}}};
        b.receivable = b.reduced = b.paid = Money::fromDouble(200);
        // Paying by this method makes the save write a deduction against the patient's advance,
        // the third kind of record the delete has to remove.
        b.method = Bill::kDeductAdvance;
        QCOMPARE(store.save(b), Money::fromDouble(200));
        QCOMPARE(BillStore::advanceBalance(env.db, c.zhang), Money::fromDouble(300));
        // A recharge whose typed document happens to be that bill number is not the bill's.
        advance.recharge(c.zhang, Money::fromDouble(50), QStringLiteral("现金"), b.number, {});
        // A second bill of the same patient, paid in full, shows that the delete keeps to one bill
        // number and adds nothing to the arrears checked at the end.
        c.bill(QStringLiteral("KEEP"), c.zhang, c.drWang, env.clock.today(), 30, 30, {{c.pull, 30, 1}});

        const ChargeQueries::Deleted d = ChargeQueries::deleteBill(env.db, b.number, b.version);
        QCOMPARE(d.headers, 1);
        QCOMPARE(d.lines, 2);
        // One and not two: the recharge carrying the same document number is not counted as a
        // deduction.
        QCOMPARE(d.deductions, 1);
        // 300 left after the bill, plus the 50 recharged since, plus the 200 given back. Removing
        // that recharge as well would leave 500.
        QCOMPARE(BillStore::advanceBalance(env.db, c.zhang), Money::fromDouble(550));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Oral_Charge WHERE Charge_dh = ?"), {b.number}).toInt(), 0);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")).toInt(), 1);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Oral_Charge")).toInt(), 1);
        QCOMPARE(BillStore::arrears(env.db, c.zhang), 0);
    }

    void deleteFailureChangesNothing()
    {
        TestEnv env;
        QueryClinic c(env);
        c.bill(QStringLiteral("B1"), c.zhang, c.drWang, env.clock.today(), 100, 0, {{c.clean, 100, 1}});
        // The header cannot go: the lines deleted before it come back.
        if (TestEnv::onPostgres()) {
            // PostgreSQL needs the trigger body in a function of its own, while SQLite takes it
            // inline. Either way a delete of a row in Oral_ChargeMain raises an error in the
            // middle of deleteBill.
            env.db.exec(QStringLiteral("CREATE FUNCTION keep_headers() RETURNS trigger LANGUAGE plpgsql AS "
                                       "$$BEGIN RAISE EXCEPTION 'kept'; END$$"));
            env.db.exec(QStringLiteral("CREATE TRIGGER keep_headers BEFORE DELETE ON Oral_ChargeMain "
                                       "FOR EACH ROW EXECUTE FUNCTION keep_headers()"));
        } else {
            env.db.exec(QStringLiteral("CREATE TRIGGER keep_headers BEFORE DELETE ON Oral_ChargeMain "
                                       "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
        }
        // The trigger's error has to reach the caller as DbError. Both counts below stay at 1 only
        // if lines and header are deleted as one unit that is undone together.
        QVERIFY_THROWS_EXCEPTION(DbError, ChargeQueries::deleteBill(env.db, QStringLiteral("B1"), 0));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Oral_Charge")).toInt(), 1);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")).toInt(), 1);
    }

    void correction()
    {
        TestEnv env;
        QueryClinic c(env);
        // The fixture returns the header's ID, which readCorrection takes in place of the bill
        // number.
        const qint64 id = c.bill(QStringLiteral("B1"), c.zhang, c.drWang, env.clock.today(), 200, 200);
        std::optional<BillCorrection> k = ChargeQueries::readCorrection(env.db, id);
        QVERIFY(k);
        // 0.8 and then 0.9: each value entered reduces the amounts again.
        k->applyRate(80);
        k->applyRate(90);
        // 200 at 80 percent is 160, and 160 at 90 percent is 144. The due, reduced and paid
        // amounts all follow, since the bill was paid in full.
        QCOMPARE(*k->receivable, Money::fromDouble(144));
        QCOMPARE(*k->reduced, Money::fromDouble(144));
        QCOMPARE(*k->paid, Money::fromDouble(144));
        k->paid = Money::fromDouble(100);
        k->memo = QStringLiteral("老客户");
        // Read before k is saved, so this copy still describes the bill as it was.
        std::optional<BillCorrection> stale = ChargeQueries::readCorrection(env.db, id);
        QVERIFY(ChargeQueries::saveCorrection(env.db, env.ctx->login, env.clock, *k));
        // 144 due less the 100 now entered as paid.
        QCOMPARE(BillStore::arrears(env.db, c.zhang), Money::fromDouble(44));
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Charge_zk, Charge_Memo, MODIFYMAN FROM Oral_ChargeMain WHERE ID = ?"), {id});
        QVERIFY(q.next());
        // The stored rate is the last one entered, 0.9, which reads as 90 Fen; the combined rate
        // of 0.72 shows only in the amounts.
        QCOMPARE(Money::fromStore(q.value(0)), 90);
        QCOMPARE(q.value(1).toString(), QStringLiteral("老客户"));
        QCOMPARE(q.value(2).toString(), env.ctx->login.CurrentUserName);
        // A second workstation's copy read before that save is refused, and writes nothing.
        stale->paid = 0;
        // The refusal is a false result and not an exception. Had the zero payment been written,
        // the arrears would be 144 and not 44.
        QVERIFY(!ChargeQueries::saveCorrection(env.db, env.ctx->login, env.clock, *stale));
        QCOMPARE(BillStore::arrears(env.db, c.zhang), Money::fromDouble(44));
        env.db.exec(QStringLiteral("DELETE FROM Oral_ChargeMain WHERE ID = ?"), {id});
        // A header that no longer exists gives an empty optional, so callers must test the result
        // before using it.
        QVERIFY(!ChargeQueries::readCorrection(env.db, id));
    }

    void runningStatement()
    {
        TestEnv env;
        QueryClinic c(env);
        const QDate from(2024, 2, 1), to(2024, 2, 29);
        // Arrears of 100 before the range (a bill without an amount due counts as 0 due).
        c.bill(QStringLiteral("OLD1"), c.zhang, c.drWang, from.addDays(-10), 150, 0);
        // The -1 makes the fixture leave the amount due empty. Dated an hour before the range
        // begins, the bill's 50 paid still belongs to the opening balance: 150 - 50 = 100.
        c.bill(QStringLiteral("OLD2"), c.zhang, c.drWang, QDateTime(from.addDays(-1), QTime(23, 0)), -1, 50);
        c.bill(QStringLiteral("S1"), c.zhang, c.drWang, from.addDays(3), 300, 200);
        // A payment with nothing due on the last day of the range, which must be included; the
        // bill of the following day and the other patient's bill must not.
        c.bill(QStringLiteral("S2"), c.zhang, c.drWang, to, 0, 150);
        c.bill(QStringLiteral("LATER"), c.zhang, c.drWang, to.addDays(1), 999, 0);
        c.bill(QStringLiteral("OTHER"), c.li, c.drWang, from.addDays(3), 999, 0);
        const QList<StatementRow> first = ChargeQueries::statement(env.db, c.zhang, QStringLiteral("张三"), from, to);
        // One opening row and then one row for each of the two bills in the range.
        QCOMPARE(first.size(), 3);
        QCOMPARE(first.at(0).opening, std::optional<Fen>(Money::fromDouble(100)));
        QList<Fen> closing;
        QStringList numbers;
        for (const StatementRow &r : first) {
            closing << r.closing;
            numbers << r.number;
            QCOMPARE(r.patient, QStringLiteral("张三"));
        }
        // Each closing is the one before plus the amount due less the amount paid: 100 opening,
        // 100 + 300 - 200 = 200, then 200 + 0 - 150 = 50.
        QCOMPARE(closing, QList<Fen>({10000, 20000, 5000}));
        // The opening row belongs to no bill, so its number is empty.
        QCOMPARE(numbers, QStringList({"", "S1", "S2"}));
        QCOMPARE(first.at(1).kind, QStringLiteral("患者付款"));
        QCOMPARE(first.at(1).added, std::optional<Fen>(Money::fromDouble(300)));
        QCOMPARE(first.at(2).paid, std::optional<Fen>(Money::fromDouble(150)));
        // The same again: nothing is carried over from the first run.
        const QList<StatementRow> again = ChargeQueries::statement(env.db, c.zhang, QStringLiteral("张三"), from, to);
        QCOMPARE(again.size(), first.size());
        for (int i = 0; i < again.size(); ++i)
            QCOMPARE(again.at(i).closing, first.at(i).closing);
        // Paying 70 more than owed leaves a credit of 20.
        c.bill(QStringLiteral("S3"), c.zhang, c.drWang, to, -1, 70);
        // 50 - 70 = -20: a credit stays negative and is not cut off at zero. S2 and S3 share a
        // day, but the last closing is the same in either order.
        QCOMPARE(ChargeQueries::statement(env.db, c.zhang, QStringLiteral("张三"), from, to).last().closing,
                 Money::fromDouble(-20));
    }

    void yearsAndChartSums()
    {
        TestEnv env;
        QueryClinic c(env);
        // Without any lines the list still holds the year of the date passed in, so it is not
        // empty.
        QCOMPARE(ChargeQueries::lineYears(env.db, QDate(2024, 3, 5)), QStringList{"2024"});
        c.bill(QStringLiteral("A"), c.zhang, c.drWang, QDate(2019, 6, 1), 10, 10, {{c.clean, 10, 1}});
        c.bill(QStringLiteral("B"), c.zhang, c.drWang, QDate(2022, 1, 1), 10, 10, {{c.clean, 10, 1}});
        // The years run without gaps from the earliest line, 2019, to the given date's year,
        // including those in which nothing was charged.
        QCOMPARE(ChargeQueries::lineYears(env.db, QDate(2024, 3, 5)),
                 QStringList({"2019", "2020", "2021", "2022", "2023", "2024"}));
        QCOMPARE(ChargeQueries::yearMonth(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), QStringLiteral("2024-03"));

        // Equal labels are added up first: 王 is 10 + 15 = 25. The limit of 3 counts the collecting
        // entry too, so two labels keep their own sums and the rest, 5 + 5, go together under 其他.
        const auto sums = ChargeQueries::sumByLabel({"王", "李", "王", "赵", "钱"}, {10, 20, 15, 5, 5}, 3);
        const QList<QPair<QString, Fen>> expected{{"王", 25}, {"李", 20}, {"其他", 10}};
        QCOMPARE(sums, expected);
    }
};

// A Q_OBJECT class declared in a .cpp file needs its generated moc code included after the class,
// or its meta-object would be missing at link time.
CLINIC_TEST(ChargeQueriesTest)
#include "ChargeQueriesTest.moc"
