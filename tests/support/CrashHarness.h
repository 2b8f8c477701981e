#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <functional>

// Kills a save at a random moment, many times over, and looks at what is left.
//
// A case names a save registered with CRASH_SAVE (it runs in a child process:
// this same executable started again, which opens its own connection to the
// database under test), a setup that brings the data back to where the save
// starts, and a check that says what is wrong with the data afterwards (empty:
// whole). For each run the harness sets up, starts the child, waits until the
// child is about to save, waits a random time within about 1.5 times the length
// of an undisturbed save and sends SIGKILL; a child that finished first counts
// as completed. After every run it opens a fresh connection, runs PRAGMA
// integrity_check on SQLite, and calls the check (on both engines).
//
// Use:
//   CRASH_SAVE(renumber) { RecordNumbers::renumber(db, RecordNumbers::RenumberMode::Sequence); }
//   CrashHarness::Case c{"renumber", setup, check};
//   const CrashHarness::Report r = CrashHarness::run(env.db, c, 30);
//   QVERIFY2(r.problems.isEmpty(), qPrintable(r.summary()));
// The executable's main() must call CrashHarness::childMain first (TestMain does).
class CrashHarness {
public:
    using Save = std::function<void(Database &db)>;

    struct Case {
        QString save;                              // name given to CRASH_SAVE
        std::function<void(Database &)> setup;     // in this process, before every run
        std::function<QString(Database &)> check;  // in this process, after every run; empty when whole
    };

    struct Report {
        QString name;
        int runs = 0;
        int killed = 0;      // SIGKILL arrived while the child was still running
        int completed = 0;   // the save finished before the kill
        int untouched = 0;   // check-side counts a case may keep (see noteState)
        int applied = 0;
        int notStarted = 0;  // children that never got ready (a loaded machine); repeated
        double saveMs = 0;   // length of an undisturbed save
        QStringList problems; // one line per run whose data was not whole
        QString summary() const;
    };

    // Runs the case `runs` times. seed 0 takes one from the clock; progress, if
    // given, sees the report every 100 runs. Throws DbError when the database
    // cannot be reopened for the check.
    static Report run(Database &db, const Case &c, int runs, quint32 seed = 0,
                      const std::function<void(const Report &)> &progress = {});

    // A check may say which of the two whole states it found, for the report.
    enum class State { Untouched, Applied };
    static void noteState(State s);

    // Registers a save under a name (use CRASH_SAVE).
    static bool registerSave(const char *name, Save save);
    // When this process was started as a child, runs its save and returns true
    // with the exit code in *exitCode. Call first thing in main().
    static bool childMain(int argc, char **argv, int *exitCode);
};

#define CRASH_SAVE(name)                                                                                       \
    static void crashSave_##name(Database &db);                                                                \
    [[maybe_unused]] static const bool crashSaveRegistered_##name = CrashHarness::registerSave(#name, crashSave_##name);        \
    static void crashSave_##name([[maybe_unused]] Database &db)
