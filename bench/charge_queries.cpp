// The charge query windows over a large store: each window's opening and
// filtering statements read into a RecordSet as the windows read them, and the
// statistics tab of 收费信息查询 opened with its chart. Median of several runs.
//   bench_charge_queries [lines] [runs]      default 1000000 bill lines, 5 runs
#include "BenchSupport.h"
#include "charging/ChargeQueries.h"
#include "charging/GroupSumChart.h"
#include "charging/TfmSF_Find.h"
#include "charging/TfmZCFind.h"
#include "common/AppContext.h"
#include "common/TextRoutines.h"
#include "framework/RecordSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QTreeView>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Answers every dialog at once, so no modal box can halt a run that nobody watches. Questions are
// declined with Cancel or No, and input and file requests come back empty. Messages and errors
// still go to stderr, where a failed query would otherwise pass unnoticed as a fast one.
class SilentPrompter : public Prompter {
public:
    PromptButton MsgWarn(const QString &, const QString &) override { return PromptButton::Ok; }
    PromptButton MsgAskOKCancel(const QString &, const QString &) override { return PromptButton::Cancel; }
    PromptButton MsgAskYesNoCancel(const QString &, const QString &) override { return PromptButton::Cancel; }
    PromptButton MsgAskYesNo(const QString &, const QString &) override { return PromptButton::No; }
    void ShowMessage(const QString &m) override { std::fprintf(stderr, "message: %s\n", qPrintable(m)); }
    void ShowError(const QString &m) override { std::fprintf(stderr, "error: %s\n", qPrintable(m)); }
    std::optional<QString> InputText(const QString &, const QString &, const QString &) override { return std::nullopt; }
    QString OpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString SaveFileName(const QString &, const QString &, const QString &, QString *) override { return {}; }
    QString ExistingDirectory(const QString &, const QString &) override { return {}; }
};

// A fixed day instead of the real one: the generated bills end on it and the filters and the clock
// in main() are set by it, so each run asks for the same rows.
const QDate kToday(2024, 3, 5);
constexpr int kPatients = 20000;
constexpr int kDoctors = 12;
constexpr int kItems = 40;
constexpr int kDays = 5 * 365;

// The second pass takes up events that handling the first ones has posted. Neither pass waits for
// events still to come, so a longer read has to be waited for in another way.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Bills of two lines each over five years up to today, half simple and half
// itemised, a fifth of them owing something.
void generate(Database &db, int lines)
{
    // Splitting at the empty string gives the single characters, with empty parts at the ends that
    // are skipped.
    const QStringList surnames = QString::fromUtf8("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗").split(QString(), Qt::SkipEmptyParts);
    const QStringList given = QString::fromUtf8("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰").split(QString(), Qt::SkipEmptyParts);
    Database::Transaction tx(db);
    QSqlQuery q(db.connection());
    unsigned s = 12345;
    // Returns 0 to n - 1. The low eight bits are dropped because they repeat in short cycles. All
    // data comes from this one sequence, so a call added or removed changes every row made after
    // it.
    auto rnd = [&s](unsigned n) {
        s = s * 1103515245u + 12345u;
        return (s >> 8) % n;
    };
    q.prepare(QStringLiteral("INSERT INTO Oral_Medical (Medical_Name, Medical_sp) VALUES (?, ?)"));
    for (int i = 0; i < kDoctors; ++i) {
        // Doctors are named by position and not by chance, so the doctor filters meet the same
        // names whatever is drawn later. kDoctors must stay within the 20 surnames.
        const QString name = surnames.at(i) + given.at(i) + given.at(i + 3);
        q.addBindValue(name);
        q.addBindValue(GetPinyinInitials(name));
        q.exec();
    }
    q.prepare(QStringLiteral("INSERT INTO Oral_ChargeItem (Charge_Name, Charge_Unit) VALUES (?, ?)"));
    for (int i = 0; i < kItems; ++i) {
        q.addBindValue(QStringLiteral("项目%1").arg(i + 1));
        q.addBindValue(QStringLiteral("次"));
        q.exec();
    }
    q.prepare(QStringLiteral("INSERT INTO Oral_Patient (hz_Name, hz_SP, hz_sex, hz_Tel, hz_Source) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < kPatients; ++i) {
        const QString name = surnames.at(int(rnd(surnames.size()))) + given.at(int(rnd(given.size())))
                             + given.at(int(rnd(given.size())));
        q.addBindValue(name);
        // The initials are stored beside the name, as the filters by initials need them.
        q.addBindValue(GetPinyinInitials(name));
        q.addBindValue(rnd(2) ? QStringLiteral("男") : QStringLiteral("女"));
        q.addBindValue(QStringLiteral("0571-%1").arg(80000000 + i));
        q.addBindValue(rnd(3) ? QStringLiteral("朋友介绍") : QStringLiteral("网络"));
        q.exec();
    }
    QSqlQuery h(db.connection()), l(db.connection());
    h.prepare(QStringLiteral("INSERT INTO Oral_ChargeMain (Charge_dh, Patient_id, Patient_Handing, Charge_Yskx, Charge_YH, "
                             "Charge_Sskx, Charge_Fkfs, CREATEDATE, CREATETIME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    l.prepare(QStringLiteral("INSERT INTO Oral_Charge (Charge_dh, Charge_ID, Charge_Price, Charge_Count, Patient_id, CREATEDATE) "
                             "VALUES (?, ?, ?, ?, ?, ?)"));
    // Two lines to a bill, so an odd number of lines comes out one short.
    const int bills = lines / 2;
    for (int b = 0; b < bills; ++b) {
        // Bills go back from today evenly over the 1825 days: of 500000 bills, number 0 falls on
        // today and number 250000 lies 250000 * 1825 / 500000 = 912 days back. The product is
        // taken in 64 bits because it outgrows an int from about 1.2 million bills on.
        const QDate day = kToday.addDays(-int(qint64(b) * kDays / bills));
        const QDateTime at(day, QTime(0, 0));
        const QString number = QStringLiteral("B%1").arg(b);
        const int patient = int(rnd(kPatients)) + 1;
        const bool simple = b % 2 == 0;
        double total = 0;
        for (int k = 0; k < 2; ++k) {
            const double price = 20 + rnd(300);
            const int count = 1 + int(rnd(3));
            // In a simple bill the price already is the line's amount and the count is stored as
            // null. A price of 100 with a count of 3 adds 100 to a simple bill and 300 to an
            // itemised one.
            total += simple ? price : price * count;
            l.addBindValue(number);
            l.addBindValue(int(rnd(kItems)) + 1);
            l.addBindValue(price);
            l.addBindValue(simple ? QVariant(QMetaType(QMetaType::Int)) : QVariant(count));
            l.addBindValue(patient);
            l.addBindValue(at);
            l.exec();
        }
        h.addBindValue(number);
        h.addBindValue(patient);
        h.addBindValue(int(rnd(kDoctors)) + 1);
        h.addBindValue(total);
        h.addBindValue(total);
        h.addBindValue(rnd(5) == 0 ? total / 2 : total);
        h.addBindValue(QStringLiteral("现金"));
        h.addBindValue(at);
        // The date column holds midnight, while the time column holds the day with a time from
        // 9:00:00 to 17:59:59.
        h.addBindValue(at.addSecs(3600 * 9 + rnd(3600 * 9)));
        h.exec();
    }
    tx.commit();
}

} // namespace

// One store serves all the measurements. The bare statements are timed first, then the window with
// its opening range and its statistics, and last a year asked for in the open window, so the cost
// of the SQL can be told from that of the window.
int main(int argc, char **argv)
{
    SetUpBenchProcess();
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir dir;
    Database db;
    if (!OpenBenchStore(db, dir))
        return 1;
    QElapsedTimer gen;
    gen.start();
    generate(db, lines);
    AnalyzeBenchStore(db);
    std::fprintf(stderr, "generated %d bill lines in %.1f s\n", lines, gen.elapsed() / 1000.0);

    // The windows get a clock that stands on the last generated day. By the real date a range of
    // recent days would find no bills.
    FixedClock clock(QDateTime(kToday, QTime(10, 30)));
    SilentPrompter prompter;
    AppContext ctx{db, ProgramFolder(dir.path()), LoginContext{}, clock, prompter};
    // The login is filled in by hand, since no login window runs here.
    ctx.login.CurrentUserName = LoginContext::kAdministrator;
    ctx.login.LoggedIn = true;
    const Dialect &d = db.dialect();
    const ChargeFilter month = ChargeFilter::days(kToday.addDays(-30), kToday);
    // Works on a copy of the 30-day filter, so each case differs from the opening query by the one
    // condition it sets.
    auto with = [&month](const std::function<void(ChargeFilter &)> &set) {
        ChargeFilter f = month;
        set(f);
        return f;
    };
    struct Case {
        const char *name;
        ChargeStatement statement;
    };
    // The statements are built here once, ahead of the timing, so the figures hold only running
    // and reading them.
    const QList<Case> cases{
        {"收费信息查询 opening (30 days)", ChargeQueries::lines(d, month)},
        {"收费信息查询 over a year", ChargeQueries::lines(d, ChargeFilter::days(kToday.addYears(-1), kToday))},
        {"  by patient name 张", ChargeQueries::lines(d, with([](ChargeFilter &f) { f.patientName = QStringLiteral("张"); }))},
        {"  by patient initials zw", ChargeQueries::lines(d, with([](ChargeFilter &f) { f.patientInitials = QStringLiteral("zw"); }))},
        {"  by doctor initials", ChargeQueries::lines(d, with([](ChargeFilter &f) { f.doctor = QStringLiteral("l"); }))},
        {"  doctor quick list (a month)", ChargeQueries::lines(d, [] {
             // Starts from an empty filter instead of `month`, because this list asks for a doctor
             // by id and a whole calendar month, here February 2024.
             ChargeFilter f;
             f.doctorId = 3;
             f.range = ChargeFilter::month(2024, 2);
             return f;
         }())},
        {"主明细 opening (30 days)", ChargeQueries::bills(d, month)},
        {"  arrears only", ChargeQueries::bills(d, with([](ChargeFilter &f) { f.arrearsOnly = true; }))},
        {"  by patient name 张", ChargeQueries::bills(d, with([](ChargeFilter &f) { f.patientName = QStringLiteral("张"); }))},
        {"  by doctor initials", ChargeQueries::bills(d, with([](ChargeFilter &f) { f.doctor = QStringLiteral("l"); }))},
        {"  lines of one bill", ChargeQueries::billLines(QStringLiteral("B1234"))},
        {"患者收费: one patient's bills", ChargeQueries::patientBills(4321)},
        {"个人详查: bills in a year", ChargeQueries::patientBills(4321, qMakePair(kToday.addYears(-1), kToday))},
    };
    std::printf("charge queries over %d bill lines (%d bills), median of %d runs, read into a RecordSet\n", lines, lines / 2,
                runs);
    for (const Case &c : cases) {
        int rows = 0;
        const double ms = MedianMs(runs, [&] {
            // A new RecordSet for each run, so no run can profit from rows that an earlier one has
            // read.
            RecordSet rs(ctx);
            rs.setSql(c.statement.sql, c.statement.values);
            rs.open();
            rows = rs.rowCount();
        });
        std::printf("  %-34s %8.1f ms  %7d rows\n", c.name, ms, rows);
    }
    std::printf("  %-34s %8.1f ms\n", "statement of a patient (a year)", MedianMs(runs, [&] {
                    ChargeQueries::statement(db, 4321, QStringLiteral("x"), kToday.addYears(-1), kToday);
                }));
    std::printf("  %-34s %8.1f ms\n", "year list", MedianMs(runs, [&] { ChargeQueries::lineYears(db, kToday); }));

    std::vector<double> openMs, statsMs;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        TfmSF_Find *w = TfmBase::create<TfmSF_Find>(ctx, nullptr);
        if (!w)
            return 1;
        // A fixed size, so the grid has the same area to paint in each run.
        w->resize(1280, 800);
        w->show();
        settle();
        // Opening covers creating the window, showing it and the events that follow.
        openMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        w->tabs->setCurrentIndex(1);
        // Timed together with the change of tab, so the figure covers both the grouping and the
        // drawing of its chart.
        w->btnByDoctor->click();
        settle();
        statsMs.push_back(t.nsecsElapsed() / 1e6);
        // Has to be read while the window lives, as the query belongs to it.
        rows = w->ADOQueryMaster->rowCount();
        // With the attribute off, close() leaves the window alive and the delete below is the only
        // one. Both come after the last reading of the timer, so taking the window down is not
        // measured.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->close();
        delete w;
        // Clears what closing has left in the queue, so that the next run does not pay for it.
        settle();
    }
    std::printf("收费信息查询 window over %d lines in 30 days\n", rows);
    std::printf("  %-34s %8.1f ms\n", "open (query, grid shown)", Median(openMs));
    std::printf("  %-34s %8.1f ms\n", "statistics tab by doctor with chart", Median(statsMs));

    // A year asked for in the open window: the first rows painted, then the
    // longest the window was busy while the rest came, then grouping them.
    std::vector<double> firstMs, busyMs, allMs, groupMs;
    int firstRows = 0;
    for (int run = 0; run < runs; ++run) {
        TfmSF_Find *w = TfmBase::create<TfmSF_Find>(ctx, nullptr);
        if (!w)
            return 1;
        w->resize(1280, 800);
        w->show();
        settle();
        // Set before the timer starts. No button is pressed afterwards: the change of date alone
        // has to set off the query.
        w->cbInstant->setChecked(true);
        QElapsedTimer t;
        t.start();
        w->dtFrom->setDate(kToday.addYears(-1));
        // repaint() paints before it returns, whereas update() would leave it to a later pass of
        // the event loop. So the time taken next includes the first rows on screen.
        w->cxGridBrowse->view()->viewport()->repaint();
        firstMs.push_back(t.nsecsElapsed() / 1e6);
        // Read before the event loop runs again, so it counts the rows present at that first
        // paint.
        firstRows = w->ADOQueryMaster->rowCount();
        // Runs the event loop so the remaining rows can arrive, and returns once the query has
        // stopped reading.
        busyMs.push_back(LongestBusyMs([w] { return !w->ADOQueryMaster->isReading(); }));
        // The timer still runs from the change of date, so this figure includes the first paint.
        allMs.push_back(t.nsecsElapsed() / 1e6);
        rows = w->ADOQueryMaster->rowCount();
        // Grouping is timed from here, when all rows are in, so that it works on the full year.
        t.restart();
        w->btnByPatient->click();
        settle();
        groupMs.push_back(t.nsecsElapsed() / 1e6);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->close();
        delete w;
        settle();
    }
    std::printf("收费信息查询 window asked for a year: %d lines\n", rows);
    std::printf("  %-34s %8.1f ms (%d rows)\n", "first rows painted", Median(firstMs), firstRows);
    std::printf("  %-34s %8.1f ms\n", "longest busy while the rest came", Median(busyMs));
    std::printf("  %-34s %8.1f ms\n", "all rows in", Median(allMs));
    std::printf("  %-34s %8.1f ms\n", "grouped by patient", Median(groupMs));
    return 0;
}
