#include "support/TestEnv.h"
#include "support/TestMain.h"

#include "patients/CrashCases.h"

#include <QTest>

// Saves killed at random moments leave the data whole: the renumbering of every
// patient and the deletion of a patient with its records are all or nothing.
// bench/crash_saves runs the same cases a thousand times each.
class CrashTest : public QObject {
    Q_OBJECT

    static void runCase(TestEnv &env, const CrashHarness::Case &c, int runs)
    {
        const CrashHarness::Report r = CrashHarness::run(env.db, c, runs);
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.problems.isEmpty(), qPrintable(r.summary()));
        QCOMPARE(r.runs, runs);
        QCOMPARE(r.killed + r.completed, runs);
        QCOMPARE(r.untouched + r.applied, runs);
    }

private slots:
    void renumberingIsAllOrNothing()
    {
        TestEnv env;
        runCase(env, CrashCases::renumbering(600), 25);
    }

    void patientCascadeIsAllOrNothing()
    {
        TestEnv env;
        runCase(env, CrashCases::patientCascade(100, 20, 3, 40), 25);
    }
};

CLINIC_TEST(CrashTest)
#include "CrashTest.moc"
