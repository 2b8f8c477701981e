// A list window over many patients: how long it takes to open (query, models,
// grid shown and painted), to group the rows by a column, and to export them
// to a workbook, with the process's peak memory. Median of several runs.
//   bench_list_window [patients] [runs]      default 100000 patients, 5 runs
#include "BenchSupport.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "framework/GridExporter.h"
#include "framework/TfmBaseChildBrowse.h"
#include "common/AppContext.h"
#include "app/DemoClinic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTreeView>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

// The benchmark asks nothing: every question is answered no.
class SilentPrompter : public Prompter {
public:
    // A warning is acknowledged, while the questions below get a refusal, so no dialog can hold up
    // a timing.
    PromptButton MsgWarn(const QString &, const QString &) override { return PromptButton::Ok; }
    PromptButton MsgAskOKCancel(const QString &, const QString &) override { return PromptButton::Cancel; }
    PromptButton MsgAskYesNoCancel(const QString &, const QString &) override { return PromptButton::Cancel; }
    PromptButton MsgAskYesNo(const QString &, const QString &) override { return PromptButton::No; }
    // Messages go to stderr, which keeps them out of the table of results on stdout.
    void ShowMessage(const QString &m) override { std::fprintf(stderr, "message: %s\n", qPrintable(m)); }
    void ShowError(const QString &m) override { std::fprintf(stderr, "error: %s\n", qPrintable(m)); }
    // No value and the empty file names below stand for a dialog that was cancelled.
    std::optional<QString> InputText(const QString &, const QString &, const QString &) override { return std::nullopt; }
    QString OpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString SaveFileName(const QString &, const QString &, const QString &, QString *) override { return {}; }
    QString ExistingDirectory(const QString &, const QString &) override { return {}; }
};

// The patient list as the patient windows declare it: every column of the patient select.
class PatientList : public TfmBaseChildBrowse {
public:
    // Only declares the list: the statement selects 33 columns and the grid shows 24 of them. ID,
    // hz_sp and the seven columns from COMPANYID on are read without being shown, so they still
    // count in reading time and memory.
    PatientList(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
    {
        setWindowTitle(QStringLiteral("患者信息"));
        setHint(QStringLiteral("Oral_Patient"));
        setListSql(QStringLiteral(
            "SELECT ID, hz_blh, hz_Name, hz_sex, hz_sp,hz_age, hz_birthday, hz_Tel, hz_Moblie, hz_type,hz_Medical, "
            "hz_Address, hz_Source, hz_Return_visit, hz_Member, hz_Member_Number, hz_Memo, hz_firstDate, hz_Culture, "
            "hz_Professional, hz_Email, hz_ID, hz_ZipCode, hz_Nation, hz_Oral_Inspection, hz_Oral_Treatment, COMPANYID, "
            "CREATEMAN, CREATEDATE, CREATETIME, MODIFYMAN, MODIFYDATE, MODIFYTIME\nFROM Oral_Patient"));
        QList<GridColumn> cols;
        cols << GridColumn(QStringLiteral("hz_blh"), QStringLiteral("病历号")).countAll();
        for (const char *f : {"hz_Name", "hz_sex", "hz_age", "hz_birthday", "hz_Tel", "hz_Moblie", "hz_Medical", "hz_Address",
                              "hz_Source", "hz_Return_visit", "hz_Member", "hz_Member_Number", "hz_Memo", "hz_firstDate",
                              "hz_Culture", "hz_Professional", "hz_Email", "hz_ID", "hz_type", "hz_ZipCode", "hz_Nation",
                              "hz_Oral_Inspection", "hz_Oral_Treatment"})
            cols << GridColumn(QString::fromLatin1(f));
        // One column with a caption and a count plus the 23 named in the loop; the result heading
        // in main prints this 24 as a literal, so the two must change together.
        setColumns(cols);
    }
};

long peakRssMb()
{
    // Zeroed first, so a failed call reports 0 rather than garbage.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024; // kilobytes on Linux
}

// The process's memory now and its peak since resetPeak(), from /proc.
double statusMb(const char *key)
{
    // The key must include its colon, as in "VmRSS:". A line such as "VmRSS:   204800 kB" loses
    // the key and the padding, the part before the next space is taken, and 204800 / 1024 gives
    // 200 MB. An unreadable file or an absent key gives 0.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void resetPeak()
{
    // Writing 5 here makes Linux set the process's peak resident size, VmHWM, back to its present
    // size. If the file can't be opened, the old peak stays.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void settle()
{
    // The second pass picks up events that handling the first ones left queued, such as a repaint
    // following a layout.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    SetUpBenchProcess();
    QApplication app(argc, argv);
    const int patients = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir dir;
    Database db;
    if (!OpenBenchStore(db, dir))
        return 1;
    QElapsedTimer gen;
    gen.start();
    DemoClinic::Options opt;
    opt.patients = patients;
    opt.activity = false;
    // The same day as the fixed clock below, so the data and the windows agree on today.
    opt.today = QDate(2024, 3, 5);
    DemoClinic::generate(db, opt);
    AnalyzeBenchStore(db);
    std::fprintf(stderr, "generated %d patients in %.1f s\n", patients, gen.elapsed() / 1000.0);
    // Taken after generating, so it includes the peak that filling the store reached.
    const long rssBefore = peakRssMb();

    FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    SilentPrompter prompter;
    AppContext ctx{db, ProgramFolder(dir.path()), LoginContext{}, clock, prompter};
    ctx.login.CurrentUserName = LoginContext::kAdministrator;
    ctx.login.LoggedIn = true;

    QString error;
    std::vector<double> firstMs, busyMs, listMb;
    int firstRows = 0;
    std::vector<double> openMs, groupFewMs, groupManyMs, ungroupMs, exportMs, exportPeakMb;
    qint64 xlsxBytes = 0;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // Taken before the window exists, so the memory figure covers the window and its grid as
        // well as the rows.
        const double rssAtOpen = ResidentMb();
        PatientList *w = TfmBase::create<PatientList>(ctx, nullptr);
        if (!w)
            return 1;
        w->resize(1200, 800);
        w->show();
        // repaint() paints at once, without going through the event loop, so the first figure
        // stops at the rows present by then. The row count read next says how many those were.
        w->cxGridBrowse->view()->viewport()->repaint();
        firstMs.push_back(t.nsecsElapsed() / 1e6);
        firstRows = w->ADOQueryMaster->rowCount();
        // The condition turns true once the query has stopped reading. The timer is not restarted
        // here, so the open figure below runs from creation through the first paint and the
        // remaining rows to the settled window.
        busyMs.push_back(LongestBusyMs([w] { return !w->ADOQueryMaster->isReading(); }));
        settle();
        openMs.push_back(t.nsecsElapsed() / 1e6);
        rows = w->ADOQueryMaster->rowCount();
        listMb.push_back(ResidentMb() - rssAtOpen);

        t.restart();
        w->cxGridBrowse->groupBy(QStringLiteral("hz_Medical")); // a few groups: one per doctor
        settle();
        groupFewMs.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        // Starts from the list as grouped by doctor, not from a flat one, so the figure includes
        // leaving that grouping.
        w->cxGridBrowse->groupBy(QStringLiteral("hz_firstDate")); // many groups: one per day
        settle();
        groupManyMs.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        w->cxGridBrowse->ungroup();
        settle();
        ungroupMs.push_back(t.nsecsElapsed() / 1e6);

        // Exports are made in the first three runs at most: five runs give three export figures,
        // two runs give two. The summary therefore prints the number of exports separately.
        if (run < 3) {
            const QString file = dir.filePath(QStringLiteral("list%1.xlsx").arg(run));
            // The peak is reset before the present size is read, so the difference afterwards is
            // what the export added at its highest point. With 400 MB before and a peak of 650 MB,
            // it records 250 MB. Without the reset, an earlier and higher peak would be counted as
            // the export's.
            resetPeak();
            const double before = statusMb("VmRSS:");
            t.restart();
            if (!GridExporter::write(*w->cxGridBrowse, file, GridExporter::Format::Xlsx, w->windowTitle(), &error)) {
                std::fprintf(stderr, "export: %s\n", qPrintable(error));
                return 1;
            }
            exportMs.push_back(t.nsecsElapsed() / 1e6);
            exportPeakMb.push_back(statusMb("VmHWM:") - before);
            // The size has to be read before the file is removed; the last export's size is the
            // one printed.
            xlsxBytes = QFileInfo(file).size();
            QFile::remove(file);
        }
        // With the attribute off, close() leaves the window alive, and the explicit delete below
        // ends it at a known point. Its memory is thus given up before the next run takes its
        // starting figure.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->close();
        delete w;
        settle();
    }
    std::printf("list window over %d rows, %d columns, median of %d runs\n", rows, 24, runs);
    std::printf("  first %6d rows painted:          %8.0f ms\n", firstRows, Median(firstMs));
    std::printf("  longest busy while the rest came:  %8.0f ms\n", Median(busyMs));
    std::printf("  open (all rows in, grid shown):    %8.0f ms\n", Median(openMs));
    std::printf("  resident memory the list took:     %8.0f MB\n", Median(listMb));
    std::printf("  group by doctor (few groups):      %8.0f ms\n", Median(groupFewMs));
    std::printf("  group by first visit (many):       %8.0f ms\n", Median(groupManyMs));
    std::printf("  remove grouping:                   %8.0f ms\n", Median(ungroupMs));
    // 1048576 bytes make one MB, so the size is in the same binary unit as the memory figures.
    std::printf("  export to xlsx (%5.1f MB):          %8.0f ms  (median of %d), memory it took: %.0f MB\n",
                xlsxBytes / 1048576.0, Median(exportMs), int(exportMs.size()), Median(exportPeakMb));
    std::printf("  peak memory: %ld MB (%ld MB before the window opened)\n", peakRssMb(), rssBefore);
    return 0;
}
