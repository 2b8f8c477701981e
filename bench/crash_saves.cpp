// Crash safety, measured: every save of the crash cases is killed (SIGKILL) at a
// random moment, a thousand times per case by default, and the database is
// checked after each kill (PRAGMA integrity_check on SQLite; the save all or
// nothing on both engines). Prints, per case and engine, how many runs were
// killed mid-way, how many finished first, what state the data was found in and
// every run whose data was not whole.
//   bench_crash_saves [runs] [sqlite|pg]   default 1000 on SQLite, and on PostgreSQL too when
//                                          CLINIC_TEST_PG names a server
#include "BenchSupport.h"
#include "support/CrashHarness.h"
#include "patients/CrashCases.h"

#include "data/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

bool openStore(Database &db, bool pg, const QString &folder, QString *schema)
{
    DatabaseOptions o;
    QString error;
    if (pg) {
        o.engine = Engine::PostgreSQL;
        o.pgConnectInfo = qEnvironmentVariable("CLINIC_TEST_PG");
        *schema = QStringLiteral("crash_") + QUuid::createUuid().toString(QUuid::Id128);
        o.pgSchema = *schema;
    } else {
        o.sqlitePath = folder + QStringLiteral("/zrdata.db");
    }
    if (!db.open(o, &error)) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(error));
        return false;
    }
    if (pg)
        db.exec(QStringLiteral("CREATE SCHEMA ") + *schema);
    if (!Schema::ensure(db, &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (int code = 0; CrashHarness::childMain(argc, argv, &code))
        return code;
    SetUpBenchProcess();
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    std::vector<bool> engines;
    if (only != u"pg")
        engines.push_back(false);
    if (only != u"sqlite" && !qEnvironmentVariableIsEmpty("CLINIC_TEST_PG"))
        engines.push_back(true);
    int problems = 0;
    for (bool pg : engines) {
        const char *engine = pg ? "PostgreSQL" : "SQLite";
        const std::vector<std::pair<const char *, CrashHarness::Case>> cases{
            {"renumber 1500 patients", CrashCases::renumbering(1500)},
            {"delete a patient (150 pictures, 30 revisits with 4 pictures, 60 appointments)",
             CrashCases::patientCascade(150, 30, 4, 60)},
        };
        for (const auto &[title, c] : cases) {
            QTemporaryDir dir;
            Database db;
            QString schema;
            if (!openStore(db, pg, dir.path(), &schema))
                return 1;
            QElapsedTimer t;
            t.start();
            const CrashHarness::Report r = CrashHarness::run(db, c, runs, 0, [&](const CrashHarness::Report &sofar) {
                std::fprintf(stderr, "  %s so far: %s\n", engine, qPrintable(sofar.summary()));
            });
            std::printf("%-10s %s\n  %s\n  %.0f s\n", engine, title, qPrintable(r.summary()), double(t.elapsed()) / 1000.0);
            std::fflush(stdout);
            problems += int(r.problems.size());
            if (pg) {
                db.exec(QStringLiteral("SET client_min_messages = warning"));
                db.exec(QStringLiteral("DROP SCHEMA ") + schema + QStringLiteral(" CASCADE"));
            }
        }
    }
    return problems ? 2 : 0;
}
