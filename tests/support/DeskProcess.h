#pragma once

#include "data/Database.h"

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <memory>

// Another workstation, in a process of its own: this executable started again
// (as the crash harness does) with a job registered by DESK_JOB, on its own
// connection to the database under test. The desk waits for a round; each
// round hands it one line, which it passes to the job, and it answers with how
// long the job took or why it failed. Several desks told to go one after the
// other start within microseconds of each other: what two workstations pressing
// 保存 at the same moment do.
//
// Use:
//   DESK_JOB(deduct) { ... db, arg ... }
//   DeskProcess a(env.db.options(), "deduct"), b(env.db.options(), "deduct");
//   const QList<DeskProcess::Answer> r = DeskProcess::together({&a, &b}, QString::number(pid));
// The executable's main() must call DeskProcess::childMain first (TestMain does).
class DeskProcess {
public:
    using Job = std::function<void(Database &db, const QString &arg)>;

    struct Answer {
        bool ok = false;
        double ms = 0;   // the job's own time, waits for other desks included
        QString error;   // the message the job failed with, or why the desk did not answer
    };

    DeskProcess(const DatabaseOptions &options, const QString &job);
    ~DeskProcess();
    DeskProcess(const DeskProcess &) = delete;
    DeskProcess &operator=(const DeskProcess &) = delete;

    // Started and connected; otherwise startError() says why.
    bool ready() const { return m_ready; }
    QString startError() const { return m_startError; }

    void go(const QString &arg);
    Answer answer();
    // Tells every desk to go, then collects their answers in the same order.
    static QList<Answer> together(const QList<DeskProcess *> &desks, const QString &arg);

    static bool registerJob(const char *name, Job job);
    // When this process was started as a desk, serves its rounds and returns true
    // with the exit code in *exitCode. Call first thing in main().
    static bool childMain(int argc, char **argv, int *exitCode);

    // The connection settings a child process opens, handed over in its environment
    // (the crash harness hands them over the same way).
    static void putOptions(QProcessEnvironment &env, const DatabaseOptions &o);
    static DatabaseOptions takeOptions();

private:
    std::unique_ptr<QProcess> m_process;
    bool m_ready = false;
    QString m_startError;
};

#define DESK_JOB(name)                                                                                         \
    static void deskJob_##name(Database &db, const QString &arg);                                              \
    [[maybe_unused]] static const bool deskJobRegistered_##name = DeskProcess::registerJob(#name, deskJob_##name); \
    static void deskJob_##name([[maybe_unused]] Database &db, [[maybe_unused]] const QString &arg)
