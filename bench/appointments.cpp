// The appointment queries at clinic sizes: the main window's poll (one stamp
// query every 30 s), today's list, a calendar month and the statistics' default
// query, over appointments spread across three years around today.
//   bench_appointments [sizes...]      default: 10000 100000 500000
#include "BenchSupport.h"
#include "appointments/AppointmentBook.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Every size gets a temporary folder and a store of its own, so row counts don't add up from one
// size to the next. The rows are committed before an AppointmentBook reads them, and one result
// line is printed per size.
int main(int argc, char **argv)
{
    SetUpBenchProcess();
    QCoreApplication app(argc, argv);
    const QList<int> sizes = SizesFromArgs(argc, argv, {10000, 100000, 500000});

    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTime();
    std::printf("%-12s %10s %10s %10s %12s %10s\n", "appointments", "poll ms", "today ms", "month ms", "stats ms", "stats rows");
    for (int n : sizes) {
        QTemporaryDir dir;
        Database db;
        if (!OpenBenchStore(db, dir))
            return 1;
        {
            // A single transaction spares each insert its own commit, and the block closes it
            // before any reading is timed.
            Database::Transaction tx(db);
            unsigned s = 12345;
            for (int i = 0; i < n; ++i) {
                // The fixed seed and unsigned wrap-around give the same draws for every size. The
                // fields below take shifted bits because the lowest bits of such a generator
                // repeat quickly.
                s = s * 1103515245u + 12345u;
                // The remainder is 0 to 1094, so days run from 730 before today to 364 after it.
                const QDate day = today.addDays(int((s >> 8) % 1095u) - 730);
                // Of 34 half-hour slots the first is 7:00 and the last, 33 * 1800 seconds later,
                // 23:30.
                const QDateTime at(day, QTime(7, 0).addSecs(1800 * int((s >> 4) % 34u)));
                db.query(QStringLiteral("INSERT INTO Oral_Reservation (Patient_ID, Reservation_Date, Reservation_Medical, "
                                        "Reservation_Content, Reservation_Interval, CREATEDATE) VALUES (?, ?, ?, ?, ?, ?)"),
                         {int((s >> 3) % 50000u) + 1, at, int((s >> 12) % 8u) + 1, QStringLiteral("复诊"),
                          QStringLiteral("30分钟"), QDateTime(day.addDays(-int((s >> 16) % 20u)), QTime(0, 0))});
            }
            tx.commit();
        }
        AppointmentBook book(db);
        const QDateTime from(today, QTime(0, 0)), to(today.addDays(1), QTime(0, 0));
        const double poll = MedianMs(51, [&] { book.stamp(from, to); });
        const double day = MedianMs(21, [&] { book.between(from, to); });
        const double month = MedianMs(11, [&] { book.month(today.year(), today.month()); });
        qint64 rows = 0;
        const ListStatement st = AppointmentBook::booked(qMakePair(today.addDays(-30), today), now);
        const double stats = MedianMs(11, [&] {
            // Reset in each run, so the printed count is that of one run and not the sum of
            // eleven.
            rows = 0;
            QSqlQuery q = db.query(st.sql, st.values);
            while (q.next())
                ++rows;
        });
        std::printf("%-12d %10.3f %10.3f %10.3f %12.3f %10lld\n", n, poll, day, month, stats, rows);
    }
    return 0;
}
