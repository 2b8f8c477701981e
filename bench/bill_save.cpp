// Saving a bill and reading a patient's arrears and advance balance, in a store
// that already holds many bill lines (SQLite); then two workstations (this
// program started twice more) saving a bill paid from the same patient's
// advance at the same instant, pair after pair, on SQLite and, when
// CLINIC_TEST_PG names a server, on PostgreSQL (a store of its own, filled alike).
//   bench_bill_save [lines] [pairs] [pg-lines]   default: 1000000 500 1000000
// Prints the median and the 90th percentile of each, the balances overdrawn and
// the saves that failed.
#include "BenchSupport.h"
#include "support/DeskProcess.h"
#include "charging/Bills.h"
#include "data/DeleteGuard.h"
#include "common/Clock.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A xorshift step: it changes the caller's state in place and returns it, so one seed gives one
// fixed sequence. The state must not start at 0, because shifts and xors of 0 stay 0 for ever.
unsigned next(unsigned &s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Writes patients and charge items first, then whole bills until at least `lines` lines exist. A
// bill is never cut short, so the total can pass `lines` by up to 6. The store must be new: bills
// refer to patients and items by the numbers 1 to `patients` and 1 to `items`, counting on the ids
// the database hands out from 1.
void fill(Database &db, qint64 lines, int patients, int items)
{
    // One transaction around all rows; with a commit per row a million lines would take far
    // longer.
    Database::Transaction tx(db);
    QSqlQuery p(db.connection());
    p.prepare(QStringLiteral("INSERT INTO Oral_Patient (hz_Name) VALUES (?)"));
    for (int i = 0; i < patients; ++i) {
        p.bindValue(0, QStringLiteral("患者%1").arg(i));
        p.exec();
    }
    for (int i = 0; i < items; ++i)
        db.insertRow(QStringLiteral("Oral_ChargeItem"), {{QStringLiteral("Charge_Name"), QStringLiteral("项目%1").arg(i)},
                                                         {QStringLiteral("Charge_Price"), 10.0 * (i + 1)}});
    // Prepared once and bound again for each row, so the statement text is not parsed anew a
    // million times.
    QSqlQuery h(db.connection()), l(db.connection()), y(db.connection());
    h.prepare(QStringLiteral("INSERT INTO Oral_ChargeMain (Charge_dh,Patient_id,Charge_YH,Charge_Sskx,CREATEDATE) VALUES (?,?,?,?,?)"));
    l.prepare(QStringLiteral("INSERT INTO Oral_Charge (Charge_dh,Charge_ID,Charge_Price,Charge_Count,Patient_id) VALUES (?,?,?,?,?)"));
    y.prepare(QStringLiteral("INSERT INTO Oral_Ysk (Hz_ID,Yfk_je,Yfk_zc) VALUES (?,?,?)"));
    unsigned s = 7;
    qint64 written = 0;
    int bill = 0;
    const QDateTime base(QDate(2020, 1, 1), QTime(8, 0));
    while (written < lines) {
        const int pid = 1 + int(next(s) % unsigned(patients));
        const QString dh = QStringLiteral("B%1").arg(++bill);
        const int n = 1 + int(next(s) % 7u);
        double total = 0;
        for (int k = 0; k < n; ++k) {
            // Prices are whole tens from 10 to 500.
            const double price = 10.0 * (1 + next(s) % 50u);
            l.bindValue(0, dh);
            l.bindValue(1, 1 + int(next(s) % unsigned(items)));
            l.bindValue(2, price);
            l.bindValue(3, 1);
            l.bindValue(4, pid);
            l.exec();
            total += price;
        }
        // Counted per bill after its 1 to 7 lines are in, which is why the loop condition is met
        // only at a bill's end.
        written += n;
        h.bindValue(0, dh);
        h.bindValue(1, pid);
        h.bindValue(2, total);
        // About one bill in eight is paid by half, 150 of 300 for example, so that the arrears
        // query has something to find.
        h.bindValue(3, next(s) % 8u == 0 ? total / 2 : total);
        h.bindValue(4, base.addSecs(bill * 60));
        h.exec();
        // About a quarter of the bills bring two advance rows for their patient, 500 paid in and
        // 100 taken out, which leaves 400 more in advance. The column not used in a row is bound
        // as a null of type double, so the driver still knows its type.
        if (next(s) % 4u == 0) {
            y.bindValue(0, pid);
            y.bindValue(1, 500.0);
            y.bindValue(2, QVariant(QMetaType(QMetaType::Double)));
            y.exec();
            y.bindValue(0, pid);
            y.bindValue(1, QVariant(QMetaType(QMetaType::Double)));
            y.bindValue(2, 100.0);
            y.exec();
        }
    }
    tx.commit();
}

LoginContext benchLogin()
{
    LoginContext login;
    login.CurrentUserName = QStringLiteral("管理员");
    login.CurrentCompanyID = QStringLiteral("1");
    return login;
}

// A 20-line bill of 100.00 paid from the advance, for the patient named.
DESK_JOB(deduct)
{
    Clock clock;
    BillStore store(db, benchLogin(), clock);
    // The argument is the patient's id as text, the way twoDesks() hands it to both desks.
    Bill b = store.start(arg.toLongLong());
    // Prices are in fen: 20 lines of 500 make 10000, the 100.00 of the bill. The items are numbers
    // 1 to 20, so fill() must have made at least that many.
    for (int k = 0; k < 20; ++k)
        b.lines << BillLine{1 + k, 500, 1, {}};
    b.reduced = b.paid = b.linesTotal();
    b.method = Bill::kDeductAdvance;
    store.save(b);
}

// Two desks, `pairs` rounds: a new patient with 150.00 in advance, both desks
// save their 100.00 bill at the same instant; the balance must end at 0.
void twoDesks(Database &db, const char *engine, int pairs)
{
    // The name has to match the DESK_JOB above. The desks open the store by db's own options, so
    // its rows must be committed before they start.
    DeskProcess a(db.options(), QStringLiteral("deduct")), b(db.options(), QStringLiteral("deduct"));
    if (!a.ready() || !b.ready()) {
        std::fprintf(stderr, "%s: desks did not start: %s %s\n", engine, qPrintable(a.startError()), qPrintable(b.startError()));
        return;
    }
    int overdrawn = 0, wrong = 0, failed = 0;
    QStringList failures;
    std::vector<double> saves;
    for (int i = 0; i < pairs; ++i) {
        const qint64 pid = db.insertRow(QStringLiteral("Oral_Patient"), {{QStringLiteral("hz_Name"), QStringLiteral("对台%1").arg(i)}});
        // Two bills of 100.00 want more than the 150.00 there is. If both desks read the balance
        // before either wrote, each would take 100.00 and leave -50.00; one after the other, the
        // second finds only 50.00 left.
        db.insertRow(QStringLiteral("Oral_Ysk"), {{QStringLiteral("Hz_ID"), pid}, {QStringLiteral("Yfk_je"), 150.0}});
        for (const DeskProcess::Answer &x : DeskProcess::together({&a, &b}, QString::number(pid))) {
            if (x.ok) {
                saves.push_back(x.ms);
            } else {
                ++failed;
                // Every failure is counted, but only the first five messages are kept for
                // printing.
                if (failures.size() < 5)
                    failures << x.error;
            }
        }
        const Money::Fen balance = BillStore::advanceBalance(db, pid);
        // A negative balance counts in both numbers. A positive one counts only as wrong, such as
        // the 50.00 left when one save of 100.00 went through and the other failed.
        overdrawn += balance < 0;
        wrong += balance != 0;
    }
    std::printf("%-10s two desks, %d same-instant pairs of 20-line bills paid from one advance:\n"
                "  overdrawn balances %d (goal 0), balances not 0 %d, failed saves %d (goal 0)\n"
                "  bill save with the lock, waits included: median %.3f ms, p90 %.3f ms\n",
                engine, pairs, overdrawn, wrong, failed, Percentile(saves, 0.5), Percentile(saves, 0.9));
    for (const QString &f : failures)
        std::printf("  failed: %s\n", qPrintable(f));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // The desks are this same program started again. A copy does its work in here and leaves,
    // before it could make a store or start desks of its own.
    if (int code = 0; DeskProcess::childMain(argc, argv, &code))
        return code;
    SetUpBenchProcess();
    QCoreApplication app(argc, argv);
    const qint64 lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const int pairs = argc > 2 ? QByteArray(argv[2]).toInt() : 500;
    const qint64 pgLines = argc > 3 ? QByteArray(argv[3]).toLongLong() : lines;
    QTemporaryDir dir;
    Database db;
    if (!OpenBenchStore(db, dir))
        return 1;
    // One patient for 20 lines but never under 1000: a million lines give 50000 patients.
    const int patients = int(std::max<qint64>(1000, lines / 20));
    QElapsedTimer t;
    t.start();
    fill(db, lines, patients, 60);
    std::printf("store: %lld lines, %d patients, filled in %.1f s\n", lines, patients, t.elapsed() / 1000.0);

    const LoginContext login = benchLogin();
    Clock clock;
    BillStore store(db, login, clock);
    unsigned s = 11;
    std::vector<double> save, read;
    for (int run = 0; run < 300; ++run) {
        const qint64 pid = 1 + next(s) % unsigned(patients);
        Bill b = store.start(pid);
        // Items are drawn from the 60 that fill() made, and prices run from 1000 to 30000 fen,
        // 10.00 to 300.00.
        for (int k = 0; k < 20; ++k)
            b.lines << BillLine{1 + qint64(next(s) % 60u), 1000 * (1 + qint64(next(s) % 30u)), 1, {}};
        b.reduced = b.paid = b.linesTotal();
        // Every fifth bill, 60 of the 300, is paid from the advance; the others are paid in cash.
        b.method = run % 5 == 0 ? Bill::kDeductAdvance : QStringLiteral("现金");
        QElapsedTimer e;
        // Started only now, so that making the bill and drawing its lines stay out of the figure.
        e.start();
        store.save(b);
        save.push_back(e.nsecsElapsed() / 1e6);
    }
    for (int run = 0; run < 5000; ++run) {
        const qint64 pid = 1 + next(s) % unsigned(patients);
        QElapsedTimer e;
        e.start();
        const Money::Fen a = BillStore::arrears(db, pid);
        const Money::Fen b = BillStore::advanceBalance(db, pid);
        // One sample covers both balances together, and the goal printed below is for the pair.
        read.push_back(e.nsecsElapsed() / 1e6);
        Q_UNUSED(a);
        Q_UNUSED(b);
    }
    std::printf("save a 20-line bill (patient taken, write lock first): median %.3f ms, p90 %.3f ms (goal < 5 ms)\n",
                Percentile(save, 0.5), Percentile(save, 0.9));
    std::printf("arrears + advance balance:    median %.3f ms, p90 %.3f ms (goal < 1 ms)\n", Percentile(read, 0.5),
                Percentile(read, 0.9));
    t.restart();
    // Asked after the 300 saves, so their bills are checked along with the filled ones.
    const QString orphans = DeleteGuard::orphans(db);
    std::printf("orphan check (bills, lines, advance rows of missing patients): %lld ms%s\n", qint64(t.elapsed()),
                orphans.isEmpty() ? "" : qPrintable(QStringLiteral(", found: ") + orphans));
    // Puts the figures so far out before the desks start, even when the output goes to a pipe and
    // is buffered.
    std::fflush(stdout);
    twoDesks(db, "SQLite", pairs);

    if (qEnvironmentVariableIsEmpty("CLINIC_TEST_PG"))
        return 0;
    Database pg;
    DatabaseOptions o;
    o.engine = Engine::PostgreSQL;
    o.pgConnectInfo = qEnvironmentVariable("CLINIC_TEST_PG");
    // A random name keeps runs on the same server apart. The Id128 form has only hex digits, so
    // the name needs no quoting in the SQL below.
    o.pgSchema = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    if (!pg.open(o, &error)) {
        std::fprintf(stderr, "PostgreSQL: %s\n", qPrintable(error));
        return 1;
    }
    pg.exec(QStringLiteral("CREATE SCHEMA ") + o.pgSchema);
    if (!Schema::ensure(pg, &error)) {
        std::fprintf(stderr, "PostgreSQL schema: %s\n", qPrintable(error));
        return 1;
    }
    t.restart();
    fill(pg, pgLines, int(std::max<qint64>(1000, pgLines / 20)), 60);
    pg.exec(QStringLiteral("ANALYZE"));
    std::printf("PostgreSQL store: %lld lines, filled in %.1f s\n", pgLines, t.elapsed() / 1000.0);
    twoDesks(pg, "PostgreSQL", pairs);
    // Dropping with CASCADE reports the dropped objects as notices, which this level keeps out of
    // the output.
    pg.exec(QStringLiteral("SET client_min_messages = warning"));
    pg.exec(QStringLiteral("DROP SCHEMA ") + o.pgSchema + QStringLiteral(" CASCADE"));
    return 0;
}
