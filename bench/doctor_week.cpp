// The doctor's day ("医生日程") over a busy book: 100,000 appointments of ten
// doctors over two years. Times the week's statement alone, and the window
// from being asked for to its first blocks painted, then switched to the week.
//   bench_doctor_week [appointments...]      default: 100000
#include "BenchSupport.h"
#include "support/ScriptedPrompter.h"

#include "appointments/AppointmentBook.h"
#include "appointments/TfmDoctorDay.h"
#include "common/AppContext.h"
#include "common/Clock.h"

#include <QApplication>

// Each size gets its own temporary store, filled and analysed before any clock starts, so filling
// is not part of the figures. The statement is then timed through the book, and three windows are
// opened one after another on the same data. A store or window that can't be made ends the run
// with 1.
int main(int argc, char **argv)
{
    SetUpBenchProcess();
    QApplication app(argc, argv);
    const QList<int> sizes = SizesFromArgs(argc, argv, {100000});
    const QDate today(2024, 3, 5);
    constexpr int kDoctors = 10;
    std::printf("%-12s %12s %12s %12s %10s\n", "appointments", "statement ms", "window ms", "week ms", "blocks");
    for (int n : sizes) {
        QTemporaryDir dir;
        Database db;
        if (!OpenBenchStore(db, dir))
            return 1;
        {
            Database::Transaction tx(db);
            for (int d = 1; d <= kDoctors; ++d)
                db.query(QStringLiteral("INSERT INTO Oral_Medical (ID, Medical_Name) VALUES (?, ?)"), {d, QStringLiteral("医生%1").arg(d)});
            // The seed is set again for each size, so a given size yields the same book on every
            // run.
            unsigned s = 4711;
            for (int i = 1; i <= n; ++i) {
                // Unsigned overflow wraps, which keeps the sequence well defined. The fields below
                // use shifted bits because the lowest bits of such a generator repeat quickly. The
                // first step gives 1749903380: day offset 570 - 365 = 205, so 2024-09-26 at 9:00,
                // doctor 3, status 1.
                s = s * 1103515245u + 12345u;
                // Two years around today, 8:00 to 17:45 in quarter hours.
                const QDateTime at(today.addDays(int((s >> 8) % 730u) - 365), QTime(8 + int((s >> 4) % 10u), 15 * int((s >> 20) % 4u)));
                db.query(QStringLiteral("INSERT INTO Oral_Reservation (Patient_ID, Reservation_Date, Reservation_Medical, "
                                        "Reservation_Content, Reservation_Interval, Reservation_Minutes, Reservation_Status) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {i, at, 1 + int((s >> 12) % unsigned(kDoctors)), QStringLiteral("复查"), QStringLiteral("30分钟"), 30,
                          int((s >> 16) % 6u)});
            }
            tx.commit();
        }
        db.exec(QStringLiteral("ANALYZE"));

        AppointmentBook book(db);
        // dayOfWeek() is 1 for Monday, so Tuesday 2024-03-05 moves back one day to 2024-03-04.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        const double statement = MedianMs(5, [&] {
            book.doctorSpan(1, AppointmentBook::dayStart(monday), AppointmentBook::dayStart(monday.addDays(7)));
        });

        FixedClock clock(QDateTime(today, QTime(10, 30)));
        ScriptedPrompter prompter;
        AppContext ctx{db, ProgramFolder(dir.path()), LoginContext{}, clock, prompter};
        ctx.login.CurrentUserName = LoginContext::kAdministrator;
        ctx.login.LoggedIn = true;
        size_t blocks = 0;
        std::vector<double> windowMs, weekMs;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            TfmDoctorDay *w = TfmBase::create<TfmDoctorDay>(ctx, nullptr);
            if (!w)
                return 1;
            w->resize(1200, 800);
            w->show();
            QCoreApplication::processEvents();
            windowMs.push_back(t.nsecsElapsed() / 1e6);
            // The week figure starts after the window has been shown, so it excludes opening it.
            t.restart();
            w->setWeek(true);
            w->repaint();
            QCoreApplication::processEvents();
            weekMs.push_back(t.nsecsElapsed() / 1e6);
            // Read before the delete below; the count printed is that of the last run.
            blocks = w->blocks().size();
            delete w;
        }
        std::printf("%-12d %12.1f %12.1f %12.1f %10zu\n", n, statement, Median(windowMs), Median(weekMs), blocks);
    }
    return 0;
}
