/*
 * Lets a test drive a second process that works on the same database in rounds. The constructor
 * starts this executable again with the job's name and the connection settings in its environment,
 * and childMain() there opens the database and serves rounds until its input ends. Both sides
 * speak in single lines: "R" once connected, then for each argument line "D <ms>" or "E
 * <message>". Answers come in the order of the rounds, so every go() needs one answer().
 */
#include "support/DeskProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr const char *kJobVar = "CLINIC_DESK_JOB";
constexpr const char *kEngineVar = "CLINIC_CHILD_ENGINE";
constexpr const char *kSqliteVar = "CLINIC_CHILD_SQLITE";
constexpr const char *kPgVar = "CLINIC_CHILD_PG";
constexpr const char *kSchemaVar = "CLINIC_CHILD_SCHEMA";
constexpr const char *kBusyVar = "CLINIC_CHILD_BUSY_MS";
constexpr int kWaitMs = 120000; // a loaded machine may take long to start a process

// A local static for the same reason as the crash harness's map: DESK_JOB fills it before main().
std::map<std::string, DeskProcess::Job> &jobs()
{
    static std::map<std::string, DeskProcess::Job> j;
    return j;
}

// One line from the parent; false at the end of input.
bool readLine(QByteArray *line)
{
    // An argument and its newline must fit into 4095 bytes, since fgets returns a longer line in
    // pieces and each would count as a round. Trimming also takes spaces at either end of the
    // argument.
    char buf[4096];
    if (!std::fgets(buf, sizeof buf, stdin))
        return false;
    *line = QByteArray(buf).trimmed();
    return true;
}

// Flushed at once, because the parent blocks until it has the whole line.
void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

void DeskProcess::putOptions(QProcessEnvironment &env, const DatabaseOptions &o)
{
    env.insert(QString::fromLatin1(kEngineVar), o.engine == Engine::PostgreSQL ? QStringLiteral("pg") : QStringLiteral("sqlite"));
    env.insert(QString::fromLatin1(kSqliteVar), o.sqlitePath);
    env.insert(QString::fromLatin1(kPgVar), o.pgConnectInfo);
    env.insert(QString::fromLatin1(kSchemaVar), o.pgSchema);
    env.insert(QString::fromLatin1(kBusyVar), QString::number(o.busyTimeoutMs));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
}

DatabaseOptions DeskProcess::takeOptions()
{
    DatabaseOptions o;
    // Anything but "pg", an unset variable included, means SQLite.
    o.engine = qgetenv(kEngineVar) == "pg" ? Engine::PostgreSQL : Engine::SQLite;
    o.sqlitePath = qEnvironmentVariable(kSqliteVar);
    o.pgConnectInfo = qEnvironmentVariable(kPgVar);
    o.pgSchema = qEnvironmentVariable(kSchemaVar);
    bool ok = false;
    const int busy = qEnvironmentVariableIntValue(kBusyVar, &ok);
    // A missing or unreadable number keeps the default of DatabaseOptions, while a 0 that was
    // handed over is kept as 0.
    if (ok)
        o.busyTimeoutMs = busy;
    return o;
}

bool DeskProcess::registerJob(const char *name, Job job)
{
    jobs()[name] = std::move(job);
    return true;
}

bool DeskProcess::childMain(int argc, char **argv, int *exitCode)
{
    const QByteArray name = qgetenv(kJobVar);
    if (name.isEmpty())
        return false;
    QCoreApplication app(argc, argv);
    *exitCode = 0;
    auto it = jobs().find(name.toStdString());
    if (it == jobs().end()) {
        std::fprintf(stderr, "no desk job named %s\n", name.constData());
        *exitCode = 2;
        return true;
    }
    Database db;
    QString error;
    if (!db.open(takeOptions(), &error)) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(error));
        *exitCode = 3;
        return true;
    }
    say("R");
    QByteArray line;
    // Ends when the parent closes its side of the pipe, which leaves the exit code at 0.
    while (readLine(&line)) {
        QElapsedTimer t;
        t.start();
        // A DbError ends the round, not the desk: the next line is served on the same connection.
        try {
            it->second(db, QString::fromUtf8(line));
            // Nanoseconds to milliseconds with three decimals: 1234567 ns is sent as "D 1.235".
            say("D " + QByteArray::number(double(t.nsecsElapsed()) / 1e6, 'f', 3));
        } catch (const DbError &e) {
            // One line: the parent reads answers line by line.
            say("E " + e.message().simplified().toUtf8());
        }
    }
    return true;
}

// Blocks until the desk is connected or has failed. Failure does not throw, so callers look at
// ready() before the first go().
DeskProcess::DeskProcess(const DatabaseOptions &options, const QString &job) : m_process(std::make_unique<QProcess>())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kJobVar), job);
    putOptions(env, options);
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(QCoreApplication::applicationFilePath(), {});
    if (!m_process->waitForStarted(kWaitMs)) {
        m_startError = QStringLiteral("the desk did not start: ") + m_process->errorString();
        return;
    }
    while (!m_process->canReadLine()) {
        // Also fails when the child exits early, for instance because the job is unknown or the
        // database does not open; the reason is then on its stderr.
        if (!m_process->waitForReadyRead(kWaitMs)) {
            m_startError = QStringLiteral("the desk never got ready: ") + QString::fromLocal8Bit(m_process->readAllStandardError());
            return;
        }
    }
    m_ready = m_process->readLine().trimmed() == "R";
    if (!m_ready)
        m_startError = QStringLiteral("the desk did not connect: ") + QString::fromLocal8Bit(m_process->readAllStandardError());
}

DeskProcess::~DeskProcess()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->closeWriteChannel(); // the end of input ends the desk
    // A desk in the middle of a job gets 30 seconds to finish it before it is killed.
    if (!m_process->waitForFinished(30000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

// arg must hold no newline: each one would start a further round and put later answers out of
// step.
void DeskProcess::go(const QString &arg)
{
    m_process->write(arg.toUtf8() + '\n');
    // Pushes the line out now. QProcess otherwise writes from the event loop or a later wait, and
    // the desks would not start together.
    m_process->waitForBytesWritten(kWaitMs);
}

DeskProcess::Answer DeskProcess::answer()
{
    Answer a;
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(kWaitMs)) {
            a.error = QStringLiteral("the desk did not answer: ") + QString::fromLocal8Bit(m_process->readAllStandardError());
            return a;
        }
    }
    const QByteArray line = m_process->readLine().trimmed();
    // "D 12.345" gives 12.345 ms; any other line counts as a failure, with the text after its
    // first two characters as the message.
    a.ok = line.startsWith("D ");
    if (a.ok)
        a.ms = line.mid(2).toDouble();
    else
        a.error = QString::fromUtf8(line.mid(2));
    return a;
}

QList<DeskProcess::Answer> DeskProcess::together(const QList<DeskProcess *> &desks, const QString &arg)
{
    // All desks are told before any is waited for; with a single loop each would finish before the
    // next began.
    for (DeskProcess *d : desks)
        d->go(arg);
    QList<Answer> out;
    for (DeskProcess *d : desks)
        out << d->answer();
    return out;
}
