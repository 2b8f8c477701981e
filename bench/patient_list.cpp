// Keystroke to grid in the patient windows: a letter typed on the patient list
// (name and spelling code) or a digit typed in the search window's telephone
// box, until the window has laid out and painted the narrowed list (median and
// worst of 21 texts, after one untimed). Over generated clinics
// on SQLite, windowless (offscreen). For comparison, the old way: the list read
// again with "... WHERE column LIKE '%text%'" for every keystroke.
//   bench_patient_list [sizes...]      default: 10000 200000
// With CLINIC_BENCH_PG set to a libpq connection string, on PostgreSQL instead
// (each size in a schema of its own, dropped afterwards).
// For profiling one case: CLINIC_BENCH_DIR keeps the SQLite clinic in that
// folder and uses it again when it already holds that many patients;
// CLINIC_BENCH_ONLY=telephone:3 measures only that box and length, without the old way.
#include "BenchSupport.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/InstallRows.h"
#include "data/Schema.h"
#include "framework/RecordSet.h"
#include "patients/PatientListRows.h"
#include "patients/TfmHz_Find.h"
#include "patients/TfmHz_info.h"
#include "common/AppContext.h"
#include "app/DemoClinic.h"
#include "common/Startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>

namespace {

// Any message during the run means the measurement is void.
class CountingPrompter : public Prompter {
public:
    int messages = 0;
    PromptButton MsgWarn(const QString &m, const QString &) override { return note(m); }
    PromptButton MsgAskOKCancel(const QString &m, const QString &) override { return note(m); }
    PromptButton MsgAskYesNoCancel(const QString &m, const QString &) override { return note(m); }
    PromptButton MsgAskYesNo(const QString &m, const QString &) override { return note(m); }
    void ShowMessage(const QString &m) override { note(m); }
    void ShowError(const QString &m) override { note(m); }
    std::optional<QString> InputText(const QString &, const QString &, const QString &) override { return {}; }
    QString OpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString SaveFileName(const QString &, const QString &, const QString &, QString *) override { return {}; }
    QString ExistingDirectory(const QString &, const QString &) override { return {}; }

private:
    PromptButton note(const QString &m)
    {
        ++messages;
        std::fprintf(stderr, "message: %s\n", qPrintable(m));
        return PromptButton::Cancel;
    }
};

// Pieces of stored values, 1 to 6 characters, as a receptionist types them.
QStringList probes(Database &db, const char *column, int length, int count, unsigned seed)
{
    QStringList values;
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM Oral_Patient WHERE ID % 97 = 0").arg(QString::fromLatin1(column)));
    while (q.next())
        if (!q.value(0).isNull())
            values << q.value(0).toString();
    QStringList out;
    unsigned s = seed;
    while (out.size() < count) {
        s = s * 1103515245u + 12345u;
        const QString &src = values.at(int((s >> 10) % unsigned(values.size())));
        if (src.size() < length) {
            QString t; // longer than the value: typed on, matching nothing
            for (int k = 0; k < length; ++k)
                t += QChar(u'a' + int((s >> (k + 4)) % 26u));
            out << t;
            continue;
        }
        out << src.mid(int((s >> 3) % unsigned(src.size() - length + 1)), length);
    }
    return out;
}

void typeKey(QWidget *w, QChar c)
{
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

struct Timing {
    double rows;  // the key until the grid's models hold the narrowed list
    double total; // and until the window has painted what changed
};

// The last key of text, until the grid has been laid out and painted.
[[gnu::noinline]] Timing lastKeyToGrid(QWidget *target, const QString &text, GridView *, const std::function<void()> &reset)
{
    reset();
    for (int i = 0; i + 1 < text.size(); ++i)
        typeKey(target, text.at(i));
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    typeKey(target, text.back());
    const double data = t.nsecsElapsed() / 1e6;
    // What the event loop does next: the rows laid out and what changed painted, once.
    QApplication::processEvents();
    return {data, t.nsecsElapsed() / 1e6};
}

// Where the process's heap stands, over every malloc arena (the reader's
// thread allocates in its own): bytes in use, bytes freed but kept, and
// blocks mapped on their own.
struct HeapFigures {
    double usedMb = 0, freeKeptMb = 0, mappedMb = 0;
};

HeapFigures Heap()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&text, &size);
    if (!f)
        return {};
    malloc_info(0, f);
    std::fclose(f);
    const QByteArray xml(text, qsizetype(size));
    std::free(text);
    // The totals over all arenas follow the last heap.
    const QByteArray totals = xml.mid(xml.lastIndexOf("</heap>"));
    auto figure = [&](const char *tag) {
        const qsizetype at = totals.indexOf(tag);
        if (at < 0)
            return 0.0;
        const qsizetype from = totals.indexOf("size=\"", at) + 6;
        return totals.mid(from, totals.indexOf('"', from) - from).toDouble() / 1048576.0;
    };
    HeapFigures h;
    h.freeKeptMb = figure("<total type=\"fast\"") + figure("<total type=\"rest\"");
    h.mappedMb = figure("<total type=\"mmap\"");
    h.usedMb = figure("<system type=\"current\"") - h.freeKeptMb + h.mappedMb;
    return h;
}

} // namespace

int main(int argc, char **argv)
{
    SetUpBenchProcess();
    QApplication app(argc, argv);
    const QList<int> sizes = SizesFromArgs(argc, argv, {10000, 200000});

    std::printf("%-9s %-5s %-10s %12s %12s %12s %12s %9s\n", "patients", "chars", "typed in", "key-rows ms", "+paint ms",
                "worst ms", "old LIKE ms", "rows");
    const QString only = qEnvironmentVariable("CLINIC_BENCH_ONLY");
    const QString keepIn = qEnvironmentVariable("CLINIC_BENCH_DIR");
    for (int n : sizes) {
        QTemporaryDir tempDir;
        const QString dir = keepIn.isEmpty() ? tempDir.path() : keepIn + QStringLiteral("/%1").arg(n);
        QDir().mkpath(dir);
        ProgramFolder folder(dir);
        Startup::prepareFolder(folder, QString());
        Database db;
        DatabaseOptions o;
        o.sqlitePath = folder.databaseFile();
        const QString pg = qEnvironmentVariable("CLINIC_BENCH_PG");
        if (!pg.isEmpty()) {
            o.engine = Engine::PostgreSQL;
            o.pgConnectInfo = pg;
            o.pgSchema = QStringLiteral("bench_%1").arg(n);
        }
        QString error;
        if (!db.open(o, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (!pg.isEmpty()) {
            db.exec(QStringLiteral("DROP SCHEMA IF EXISTS ") + o.pgSchema + QStringLiteral(" CASCADE"));
            db.exec(QStringLiteral("CREATE SCHEMA ") + o.pgSchema);
        }
        if (!Schema::ensure(db, &error, [&] { InstallRows::fill(db, QStringLiteral("x")); })) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Patient")).toInt() != n) {
            if (!keepIn.isEmpty() && pg.isEmpty())
                db.exec(QStringLiteral("DELETE FROM Oral_Patient"));
            QElapsedTimer generating;
            generating.start();
            DemoClinic::Options opt;
            opt.patients = n;
            opt.activity = false;
            DemoClinic::generate(db, opt);
            std::fprintf(stderr, "%d patients generated in %.0f s on %s\n", n, generating.elapsed() / 1000.0,
                         pg.isEmpty() ? "SQLite" : "PostgreSQL");
            // What the server does on its own soon after a bulk load (hint bits, statistics),
            // done before the clock starts rather than in the middle of the first reads.
            if (!pg.isEmpty())
                db.exec(QStringLiteral("VACUUM ANALYZE Oral_Patient"));
        }

        Clock clock;
        CountingPrompter prompter;
        LoginContext login;
        login.CurrentUserName = LoginContext::kAdministrator;
        login.LoggedIn = true;
        AppContext ctx{db, folder, login, clock, prompter};

        double oldOpenMs = 0;
        if (only.isEmpty()) {
            // The old way of opening, for comparison: every row read and the
            // index built before the window could show anything.
            QElapsedTimer part;
            part.start();
            RecordSet all(ctx);
            all.setSql(PatientListRows::allPatientsSql());
            all.open();
            const double listMs = part.nsecsElapsed() / 1e6;
            part.restart();
            PatientSearchIndex index(db);
            index.reload();
            const double indexMs = part.nsecsElapsed() / 1e6;
            oldOpenMs = listMs + indexMs;
            std::fprintf(stderr, "%d patients: rows read in %.0f ms, index built in %.0f ms (%.1f MB)\n", n, listMs,
                         indexMs, index.memoryUsage() / 1048576.0);
        }
        const double rssBefore = ResidentMb();
        const HeapFigures heapBefore = Heap();
        // The command to the first rows painted, then the rest read while the
        // window goes on painting: the longest the window went without doing so.
        auto openPainted = [&](auto *w, QElapsedTimer &t) {
            w->resize(1200, 800);
            w->show();
            w->cxGridBrowse->view()->viewport()->repaint();
            return t.nsecsElapsed() / 1e6;
        };
        auto readRest = [](RecordSet *rs, double &longestMs) {
            longestMs = 0;
            QElapsedTimer step;
            while (rs->isReading()) {
                step.start();
                const int before = rs->loadedRowCount();
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
                const double ms = step.nsecsElapsed() / 1e6;
                if (ms > 100) // where a pause came, to look for it in a profile
                    std::fprintf(stderr, "busy %.0f ms at monotonic %.3f s, rows %d -> %d\n", ms, step.msecsSinceReference() / 1e3,
                                 before, rs->loadedRowCount());
                longestMs = std::max(longestMs, ms);
            }
        };
        QElapsedTimer t;
        t.start();
        TfmHz_info *list = TfmBase::create<TfmHz_info>(ctx, nullptr);
        if (!list)
            return 1;
        const double firstMs = openPainted(list, t);
        const int firstRows = list->ADOQueryMaster->rowCount();
        double longestMs = 0;
        readRest(list->ADOQueryMaster, longestMs);
        const double allMs = t.nsecsElapsed() / 1e6;
        list->rows->index().waitUntilReady();
        const double indexReadyMs = t.nsecsElapsed() / 1e6;
        std::printf("%d patients: resident +%.0f MB with the list and its index; the index counts %.1f MB of it\n", n,
                    ResidentMb() - rssBefore, list->rows->index().memoryUsage() / 1048576.0);
        const HeapFigures heap = Heap();
        std::printf("%d patients: heap in use +%.0f MB (mapped apart +%.0f MB), freed but kept +%.0f MB; "
                    "the rows read hold %.1f MB of it\n", n,
                    heap.usedMb - heapBefore.usedMb, heap.mappedMb - heapBefore.mappedMb,
                    heap.freeKeptMb - heapBefore.freeKeptMb, list->ADOQueryMaster->memoryUsage() / 1048576.0);
        std::printf("%d patients, patient list: first %d rows painted in %.0f ms (old way %.0f ms: %.0fx), all %d rows in %.0f ms "
                    "(window never busy over %.0f ms), index ready after %.0f ms, +%.0f MB\n",
                    n, firstRows, firstMs, oldOpenMs, oldOpenMs / std::max(1.0, firstMs), list->ADOQueryMaster->rowCount(),
                    allMs, longestMs, indexReadyMs, ResidentMb() - rssBefore);
        t.restart();
        TfmHz_Find *find = TfmBase::create<TfmHz_Find>(ctx, nullptr);
        const double findFirstMs = openPainted(find, t);
        readRest(find->ADOQueryMaster, longestMs);
        std::printf("%d patients, patient search: first rows painted in %.0f ms, all in %.0f ms (window never busy over %.0f ms)\n",
                    n, findFirstMs, t.nsecsElapsed() / 1e6, longestMs);
        std::fflush(stdout);
        QTreeView *listGrid = list->cxGridBrowse->view();

        for (int len = 1; len <= 6; ++len) {
            struct Kind {
                const char *name;
                const char *column;
                QWidget *target;
                GridView *grid;
                std::function<void()> reset;
                QString oldSql;
            };
            const Dialect &d = db.dialect();
            const Kind kinds[] = {
                {"name", "hz_Name", listGrid, list->cxGridBrowse,
                 [&] {
                     list->nAll->trigger();
                     listGrid->setFocus();
                 },
                 PatientListRows::kColumns + QStringLiteral(" WHERE ") + d.like(QStringLiteral("hz_SP"), QStringLiteral("?"))
                     + QStringLiteral(" OR ") + d.like(QStringLiteral("hz_Name"), QStringLiteral("?"))},
                {"initials", "hz_SP", listGrid, list->cxGridBrowse,
                 [&] {
                     list->nAll->trigger();
                     listGrid->setFocus();
                 },
                 PatientListRows::kColumns + QStringLiteral(" WHERE ") + d.like(QStringLiteral("hz_SP"), QStringLiteral("?"))
                     + QStringLiteral(" OR ") + d.like(QStringLiteral("hz_Name"), QStringLiteral("?"))},
                {"telephone", "hz_Moblie", find->edtTel, find->cxGridBrowse,
                 [&] {
                     const QSignalBlocker quiet(find->edtTel);
                     find->edtTel->clear();
                     find->edtTel->setFocus();
                 },
                 PatientListRows::kColumns + QStringLiteral(" WHERE ") + d.like(QStringLiteral("hz_Tel"), QStringLiteral("?"))
                     + QStringLiteral(" OR ") + d.like(QStringLiteral("hz_Moblie"), QStringLiteral("?"))},
            };
            for (const Kind &k : kinds) {
                if (!only.isEmpty() && only != QStringLiteral("%1:%2").arg(QString::fromLatin1(k.name)).arg(len))
                    continue;
                std::vector<double> fast, painted, old;
                qint64 rows = 0;
                const QStringList texts = probes(db, k.column, len, 21, 7u * unsigned(len) + 1);
                std::vector<int> shown;
                // Once untimed: the window the set types into comes to the front (the whole
                // window repaints), and the last set's LIKE probes have freed their rows.
                lastKeyToGrid(k.target, texts.at(0), k.grid, k.reset);
                for (int i = 0; i < texts.size(); ++i) {
                    const Timing tm = lastKeyToGrid(k.target, texts.at(i), k.grid, k.reset);
                    shown.push_back(k.grid->recordSet()->rowCount());
                    if (tm.total > 16) // typed again at once: the machine, or the text?
                        std::fprintf(stderr, "slow key: %s %d chars, text %d '%s': %.1f ms to the rows, %.1f ms painted, %d rows; "
                                     "typed again: %.1f ms\n", k.name, len, i, qPrintable(texts.at(i)), tm.rows, tm.total,
                                     shown.back(), lastKeyToGrid(k.target, texts.at(i), k.grid, k.reset).total);
                    fast.push_back(tm.rows);
                    painted.push_back(tm.total);
                    rows += shown.back();
                }
                // The old way, on a list of its own: a few probes are enough to see it. Not
                // between the keystrokes: reading and freeing a LIKE scan's rows (gigabytes
                // at a million patients) would land its cost on the next keystroke.
                for (int i = 0; i < 5 && only.isEmpty(); ++i) {
                    RecordSet plain(ctx);
                    plain.setSql(k.oldSql, {Dialect::containsPattern(texts.at(i)), Dialect::containsPattern(texts.at(i))});
                    QElapsedTimer o2;
                    o2.start();
                    plain.open();
                    old.push_back(o2.nsecsElapsed() / 1e6);
                    if (plain.rowCount() != shown.at(size_t(i)))
                        std::fprintf(stderr, "MISMATCH for '%s': window %d, LIKE %d\n", qPrintable(texts.at(i)), shown.at(size_t(i)),
                                     plain.rowCount());
                }
                std::printf("%-9d %-5d %-10s %12.2f %12.2f %12.2f %12.1f %9lld\n", n, len, k.name, Median(fast), Median(painted),
                            *std::max_element(painted.begin(), painted.end()), Median(old), rows / qint64(texts.size()));
                std::fflush(stdout);
            }
        }
        delete find;
        delete list;
        if (prompter.messages)
            std::fprintf(stderr, "%d messages were shown: the figures are void\n", prompter.messages);
        if (!pg.isEmpty())
            db.exec(QStringLiteral("DROP SCHEMA ") + o.pgSchema + QStringLiteral(" CASCADE"));
    }
    return 0;
}
