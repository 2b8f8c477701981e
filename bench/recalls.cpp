// The recall list ("复诊提醒") at clinic sizes: every patient on a six-month
// recall with a visit and a bill somewhere in the last two years. Times the
// window from being asked for to its first rows painted (the due week with the
// overdue, as it opens), and the list's statement alone: its first page of
// rows and the whole of it.
//   bench_recalls [patients...]      default: 20000 200000
#include "BenchSupport.h"
#include "support/ScriptedPrompter.h"

#include "patients/Recalls.h"
#include "appointments/TfmRecallList.h"
#include "common/AppContext.h"
#include "common/Clock.h"

#include <QApplication>
#include <QSqlQuery>

int main(int argc, char **argv)
{
    SetUpBenchProcess();
    QApplication app(argc, argv);
    const QList<int> sizes = SizesFromArgs(argc, argv, {20000, 200000});
    // A fixed day, so that every run generates the same dates and finds the same patients due.
    const QDate today(2024, 3, 5);
    std::printf("%-10s %12s %12s %12s %12s %10s\n", "patients", "first 50 ms", "statement ms", "window ms", "reopen ms", "rows");
    for (int n : sizes) {
        QTemporaryDir dir;
        Database db;
        if (!OpenBenchStore(db, dir))
            return 1;
        {
            Database::Transaction tx(db);
            unsigned s = 4711;
            for (int i = 1; i <= n; ++i) {
                s = s * 1103515245u + 12345u;
                // The first visit lies 30 to 2029 days back. The visit and the bill below take
                // other bits of s and lie 0 to 729 days back, so the dates do not move together.
                const QDate first = today.addDays(-int((s >> 8) % 2000u) - 30);
                db.query(QStringLiteral("INSERT INTO Oral_Patient (ID, hz_Name, hz_Moblie, hz_Medical, hz_RecallMonths, "
                                        "hz_firstDate) VALUES (?, ?, ?, ?, ?, ?)"),
                         {i, QStringLiteral("患者%1").arg(i), QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
                          int((s >> 4) % 8u) + 1, 6, QDateTime(first, QTime(0, 0))});
                db.query(QStringLiteral("INSERT INTO fuZheng (hz_id, fz_date) VALUES (?, ?)"),
                         {i, QDateTime(today.addDays(-int((s >> 12) % 730u)), QTime(0, 0))});
                db.query(QStringLiteral("INSERT INTO Oral_ChargeMain (Charge_dh, Patient_id, CREATEDATE) VALUES (?, ?, ?)"),
                         {QStringLiteral("B%1").arg(i), i, QDateTime(today.addDays(-int((s >> 16) % 730u)), QTime(0, 0))});
            }
            tx.commit();
        }
        // Gives SQLite statistics on the filled tables, which its planner uses to choose indexes.
        db.exec(QStringLiteral("ANALYZE"));

        // The range covers today and the seven days after it.
        const ListStatement st = Recalls::dueStatement(today, today.addDays(7), true);
        const double first = MedianMs(5, [&] {
            QSqlQuery q = db.query(st.sql, st.values);
            // The counter is tested before next(), so a 51st row is never fetched.
            for (int i = 0; i < 50 && q.next(); ++i) {
            }
        });
        const double statement = MedianMs(5, [&] {
            QSqlQuery q = db.query(st.sql, st.values);
            while (q.next()) {
            }
        });

        // Set to the day the data was made for; with the real time the window would look at
        // another week.
        FixedClock clock(QDateTime(today, QTime(10, 30)));
        ScriptedPrompter prompter;
        AppContext ctx{db, ProgramFolder(dir.path()), LoginContext{}, clock, prompter};
        // The login must be complete before the window is created, since protected windows check
        // the user's rights at that point. The administrator needs no rows for it.
        ctx.login.CurrentUserName = LoginContext::kAdministrator;
        ctx.login.LoggedIn = true;
        int rows = 0;
        std::vector<double> windowMs, reopenMs;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            TfmRecallList *w = TfmBase::create<TfmRecallList>(ctx, nullptr);
            if (!w)
                return 1;
            w->resize(1200, 800);
            w->show();
            QCoreApplication::processEvents();
            // Taken before finishReading, so it stands for the first rows on screen and not for
            // the whole list.
            windowMs.push_back(t.nsecsElapsed() / 1e6);
            // Reads the remaining rows, untimed, so that rowCount gives the full number.
            w->ADOQueryMaster->finishReading();
            rows = w->ADOQueryMaster->rowCount();
            t.restart();
            // Runs the list again in the open window, which leaves out the cost of creating it.
            w->query();
            QCoreApplication::processEvents();
            reopenMs.push_back(t.nsecsElapsed() / 1e6);
            // Each run starts with a new window.
            delete w;
        }
        std::printf("%-10d %12.1f %12.1f %12.1f %12.1f %10d\n", n, first, statement, Median(windowMs), Median(reopenMs), rows);
    }
    return 0;
}
