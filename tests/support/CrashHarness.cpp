/*
 * Runs one executable in two roles: run() in the parent starts it again with the save's name in an
 * environment variable, and childMain() in the child looks that name up and runs the save. The
 * child reports over standard output, with a line "R <backend pid>" just before the save and "D"
 * after it. run() first times three undisturbed saves to learn how long to wait at most, then
 * repeats setup, start, delay, kill and check. The counts behind noteState() are process-wide and
 * reset by run(), so two runs must not overlap.
 */
#include "support/CrashHarness.h"
#include "support/DeskProcess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr const char *kSaveVar = "CLINIC_CRASH_SAVE";

// Built on first use: CRASH_SAVE registers from static initialisers, whose order across source
// files is not fixed, so a plain global map might not exist yet.
std::map<std::string, CrashHarness::Save> &saves()
{
    static std::map<std::string, CrashHarness::Save> s;
    return s;
}

// Raised by noteState() from inside a case's check, which is handed only the database and has no
// Report to write to.
int g_untouched = 0;
int g_applied = 0;

// QProcess kills a process still running when it is destroyed, so leaving the scope early leaves
// no child behind.
struct Child {
    QProcess process;
    bool ready = false;
    qint64 backend = 0; // the server process of the child's connection (PostgreSQL)
};

// Starts the child and waits until it says it is about to save.
bool startChild(Child &child, const QString &save, const DatabaseOptions &o, QString *error)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kSaveVar), save);
    DeskProcess::putOptions(env, o);
    child.process.setProcessEnvironment(env);
    child.process.setProcessChannelMode(QProcess::SeparateChannels);
    child.process.start(QCoreApplication::applicationFilePath(), {});
    if (!child.process.waitForStarted(10000)) {
        *error = QStringLiteral("child did not start: ") + child.process.errorString();
        return false;
    }
    QByteArray out;
    // Output can arrive in pieces, so reading goes on until a whole line is there. The wait also
    // fails when the child exits without one, as it does for an unknown save or a failed open; its
    // stderr then gives the reason.
    while (!out.contains('\n')) {
        // A loaded machine may take long to start a process; it is no finding.
        if (!child.process.waitForReadyRead(120000)) {
            *error = QStringLiteral("child never got ready: ") + QString::fromLocal8Bit(child.process.readAllStandardError());
            child.process.kill();
            child.process.waitForFinished(5000);
            return false;
        }
        out += child.process.readAllStandardOutput();
    }
    // Takes what stands between the R and the first newline: "R 4711\n" has them at 0 and 6, so
    // mid(1, 5) is " 4711" and the result 4711. A "D" line that came in the same read is left out.
    child.backend = out.mid(out.indexOf('R') + 1, out.indexOf('\n') - out.indexOf('R') - 1).trimmed().toLongLong();
    child.ready = true;
    return true;
}

// A killed client's server process goes on until it notices: a COMMIT it was
// sent still lands. Looking before that would see a save half-way in time
// (counted before it lands, deleted by the next run's setup in part).
void waitForBackendGone(Database &db, qint64 backend)
{
    // A child on SQLite reports 0, as it has no server process to wait for.
    if (backend <= 0)
        return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000
           && db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {backend}).toInt() > 0)
        QThread::msleep(5);
}

} // namespace

// Returns a value only so that CRASH_SAVE can initialise a static with it, which makes the call
// before main(). A second save of the same name replaces the first.
bool CrashHarness::registerSave(const char *name, Save save)
{
    saves()[name] = std::move(save);
    return true;
}

void CrashHarness::noteState(State s)
{
    (s == State::Untouched ? g_untouched : g_applied)++;
}

bool CrashHarness::childMain(int argc, char **argv, int *exitCode)
{
    const QByteArray name = qgetenv(kSaveVar);
    // No save asked for: this is an ordinary start, and main() carries on.
    if (name.isEmpty())
        return false;
    QCoreApplication app(argc, argv);
    auto it = saves().find(name.toStdString());
    if (it == saves().end()) {
        std::fprintf(stderr, "no save named %s\n", name.constData());
        *exitCode = 2;
        return true;
    }
    Database db;
    QString error;
    if (!db.open(DeskProcess::takeOptions(), &error)) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(error));
        *exitCode = 3;
        return true;
    }
    // Asked before the save starts, because a killed child can no longer tell the parent which
    // server process to wait for.
    const qint64 backend =
        db.dialect().isPostgres() ? db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : 0;
    std::fprintf(stdout, "R %lld\n", static_cast<long long>(backend));
    // Standard output into a pipe is buffered in full; unflushed, the R line would reach the
    // parent only after the save, and no kill could hit it.
    std::fflush(stdout);
    try {
        it->second(db);
    } catch (const DbError &e) {
        // Ends as a normal exit with a non-zero code, which run() tells apart from a kill and
        // lists as a problem.
        std::fprintf(stderr, "save failed: %s\n", qPrintable(e.message()));
        *exitCode = 4;
        return true;
    }
    std::fputs("D\n", stdout);
    std::fflush(stdout);
    *exitCode = 0;
    return true;
}

CrashHarness::Report CrashHarness::run(Database &db, const Case &c, int runs, quint32 seed,
                                       const std::function<void(const Report &)> &progress)
{
    Report r;
    r.name = c.save;
    // The same seed repeats the random draws, but they are scaled to the window measured below, so
    // delays can still differ between calls.
    QRandomGenerator rng(seed ? seed : quint32(QDateTime::currentMSecsSinceEpoch()));
    const DatabaseOptions options = db.options();
    g_untouched = g_applied = 0;

    // The length of an undisturbed save, from "about to save" to its end.
    std::vector<qint64> lengths;
    for (int i = 0; i < 3; ++i) {
        c.setup(db);
        Child child;
        QString error;
        if (!startChild(child, c.save, options, &error)) {
            r.problems << error;
            return r;
        }
        // Started after the ready line, so starting the process and opening the database do not
        // count towards the length.
        QElapsedTimer t;
        t.start();
        child.process.waitForFinished(60000);
        lengths.push_back(t.nsecsElapsed() / 1000);
        // A save that fails undisturbed would make every later finding meaningless, so the whole
        // case ends here.
        if (child.process.exitStatus() != QProcess::NormalExit || child.process.exitCode() != 0) {
            r.problems << QStringLiteral("the save fails without a kill: ")
                    + QString::fromLocal8Bit(child.process.readAllStandardError());
            return r;
        }
    }
    std::sort(lengths.begin(), lengths.end());
    // The middle of the three sorted lengths, so one slow start does not stretch the window.
    // Lengths of 4000, 4200 and 9000 us give 4200 * 3 / 2 = 6300 us; very short saves still get
    // 1000 us.
    const qint64 windowUs = std::max<qint64>(1000, lengths[1] * 3 / 2);
    r.saveMs = double(lengths[1]) / 1000.0;
    g_untouched = g_applied = 0;

    for (int i = 0; i < runs; ++i) {
        if (progress && i > 0 && i % 100 == 0) {
            r.untouched = g_untouched;
            r.applied = g_applied;
            progress(r);
        }
        // The run before may have left the save applied, so the data is brought back each time.
        c.setup(db);
        Child child;
        QString error;
        if (!startChild(child, c.save, options, &error)) {
            // The run did not take place: not counted, and said in the report.
            ++r.notStarted;
            // Counted over the whole call, not in a row: ten failed starts are repeated, the
            // eleventh ends the runs.
            if (r.notStarted > 10) {
                r.problems << error;
                break;
            }
            --i;
            continue;
        }
        const qint64 delay = qint64(rng.bounded(quint32(windowUs)));
        QThread::usleep(quint64(delay));
        child.process.kill(); // SIGKILL
        // kill() only sends the signal; the exit status read below is settled once the process has
        // ended.
        child.process.waitForFinished(30000);
        waitForBackendGone(db, child.backend);
        ++r.runs;
        // A kill that comes too late changes nothing about a finished child, so its own exit code
        // then decides between completed and failed. The data is checked in all three cases.
        if (child.process.exitStatus() == QProcess::CrashExit)
            ++r.killed;
        else if (child.process.exitCode() == 0)
            ++r.completed;
        else
            r.problems << QStringLiteral("run %1: the save failed: %2")
                              .arg(i)
                              .arg(QString::fromLocal8Bit(child.process.readAllStandardError()).trimmed());

        // What a workstation finds when it next opens the database.
        Database fresh;
        QString openError;
        if (!fresh.open(options, &openError))
            throw DbError(QStringLiteral("cannot reopen after a kill: ") + openError);
        if (options.engine == Engine::SQLite) {
            const QString ok = fresh.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
            if (ok != u"ok")
                r.problems << QStringLiteral("run %1 (kill after %2 us): integrity_check: %3").arg(i).arg(delay).arg(ok);
        }
        const QString wrong = c.check(fresh);
        if (!wrong.isEmpty())
            r.problems << QStringLiteral("run %1 (kill after %2 us): %3").arg(i).arg(delay).arg(wrong);
    }
    r.untouched = g_untouched;
    r.applied = g_applied;
    return r;
}

QString CrashHarness::Report::summary() const
{
    QString s = QStringLiteral("%1: %2 runs, %3 killed, %4 completed first; data found untouched %5, applied %6; "
                               "undisturbed save %7 ms; %8 problems%9")
                    .arg(name)
                    .arg(runs)
                    .arg(killed)
                    .arg(completed)
                    .arg(untouched)
                    .arg(applied)
                    .arg(saveMs, 0, 'f', 1)
                    .arg(problems.size())
                    .arg(notStarted ? QStringLiteral(" (%1 runs did not start and were repeated)").arg(notStarted) : QString());
    // Only the first ten are spelled out; the line above gives the full number.
    for (const QString &p : problems.mid(0, 10))
        s += QStringLiteral("\n  ") + p;
    return s;
}
