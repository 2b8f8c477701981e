#pragma once

// What the benchmarks share: the process set up as the program's, sizes from
// the command line, a fresh SQLite store, medians and percentiles of timings.
#include "common/Startup.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTimer>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

// Before the application object, as the program's main() does; windows are
// drawn offscreen unless a platform is named.
inline void SetUpBenchProcess()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Startup::pinLocalTimeZone();
    Startup::keepFreedMemory();
}

// The sizes given as arguments, or the defaults when there are none.
inline QList<int> SizesFromArgs(int argc, char **argv, const QList<int> &defaults)
{
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    return sizes.isEmpty() ? defaults : sizes;
}

namespace BenchDetail {
inline QString &pgConnectInfo()
{
    static QString s;
    return s;
}
inline QString &pgSchema()
{
    static QString s;
    return s;
}
// Drops the bench's PostgreSQL schema while the application (and its SQL driver) still lives.
inline void dropPgSchema()
{
    DatabaseOptions o;
    o.engine = Engine::PostgreSQL;
    o.pgConnectInfo = pgConnectInfo();
    Database db;
    QString error;
    if (db.open(o, &error)) {
        db.exec(QStringLiteral("SET client_min_messages = warning"));
        db.exec(QStringLiteral("DROP SCHEMA IF EXISTS ") + pgSchema() + QStringLiteral(" CASCADE"));
    }
}
} // namespace BenchDetail

// Opens db on a new store with the schema; prints why not. A new bench.db in
// dir, or with CLINIC_BENCH_PG set (a libpq connection string) a new schema of
// that PostgreSQL database, dropped when the application ends.
inline bool OpenBenchStore(Database &db, const QTemporaryDir &dir)
{
    DatabaseOptions o;
    o.sqlitePath = dir.filePath(QStringLiteral("bench.db"));
    QString error;
    if (!qEnvironmentVariableIsEmpty("CLINIC_BENCH_PG")) {
        o.engine = Engine::PostgreSQL;
        o.pgConnectInfo = qEnvironmentVariable("CLINIC_BENCH_PG");
        o.pgSchema = QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid());
        BenchDetail::pgConnectInfo() = o.pgConnectInfo;
        BenchDetail::pgSchema() = o.pgSchema;
        Database admin;
        DatabaseOptions a = o;
        a.pgSchema.clear();
        if (!admin.open(a, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        admin.exec(QStringLiteral("CREATE SCHEMA ") + o.pgSchema);
        qAddPostRoutine(BenchDetail::dropPgSchema);
    }
    if (!db.open(o, &error) || !Schema::ensure(db, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    std::fprintf(stderr, "store: %s\n", o.engine == Engine::PostgreSQL ? "PostgreSQL" : "SQLite");
    return true;
}

// After the rows are made: PostgreSQL plans by statistics that autovacuum would
// have gathered in a clinic's store long since. (The program never analyses SQLite.)
inline void AnalyzeBenchStore(Database &db)
{
    if (db.dialect().isPostgres())
        db.exec(QStringLiteral("ANALYZE"));
}

inline double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

inline double Median(std::vector<double> v)
{
    return Percentile(std::move(v), 0.5);
}

// The median of runs timings of fn, in milliseconds.
inline double MedianMs(int runs, const std::function<void()> &fn)
{
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        v.push_back(t.nsecsElapsed() / 1e6);
    }
    return Median(std::move(v));
}

// The process's resident memory now, in megabytes (VmRSS).
inline double ResidentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Runs the event loop until done() and says the longest the thread went
// without coming back to it: a zero timer ticks whenever the loop is free, so
// the largest gap between ticks is the longest the window was busy.
inline double LongestBusyMs(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    double longest = 0;
    auto tick = [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, (now - last) / 1e6);
        last = now;
    };
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, tick);
    timer.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    tick();
    return longest;
}
