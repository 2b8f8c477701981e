#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/Builders.h"

#include "patients/PatientChangeLog.h"
#include "patients/PatientSearchIndex.h"

#include <QTest>

// The patient change log is pruned by time; search indexes keep following the
// patients across a pruning, whether they had read that far or not, and on
// PostgreSQL a change committed late is still found.
class PatientChangeLogTest : public QObject {
    Q_OBJECT

    using F = PatientSearchIndex;

    static int logRows(TestEnv &env) { return env.db.scalar(QStringLiteral("SELECT count(*) FROM patient_change")).toInt(); }
    static qint64 newestSeq(TestEnv &env) { return env.db.scalar(QStringLiteral("SELECT max(seq) FROM patient_change")).toLongLong(); }

private slots:
    void indexesFollowChangesAcrossAPruning()
    {
        TestEnv env;
        const QDateTime now = QDateTime::currentDateTime();
        PatientSearchIndex ahead(env.db);
        const qint64 a = addPatient(env.db, QStringLiteral("张三"));
        QCOMPARE(ahead.search(QStringLiteral("张三"), F::Name), std::vector<qint64>{a});
        PatientSearchIndex behind(env.db);
        QCOMPARE(behind.search(QStringLiteral("张三"), F::Name), std::vector<qint64>{a});

        // Changes the one index reads at once and the other only after the pruning.
        const qint64 b = addPatient(env.db, QStringLiteral("李四"));
        env.db.updateRow(QStringLiteral("Oral_Patient"), a, {{QStringLiteral("hz_Name"), QStringLiteral("王五")}});
        QCOMPARE(ahead.search(QStringLiteral("李四"), F::Name), std::vector<qint64>{b});
        QVERIFY(logRows(env) >= 3);

        // Nothing is younger than a day yet: nothing goes.
        QCOMPARE(PatientChangeLog::prune(env.db, now.addSecs(60)), 0);
        QCOMPARE(PatientChangeLog::prunedUpTo(env.db), 0);
        // That call noted a checkpoint at the newest change: two days on, it is old enough.
        const qint64 newest = newestSeq(env);
        QVERIFY(PatientChangeLog::prune(env.db, now.addDays(2)) >= 3);
        QCOMPARE(logRows(env), 0);
        QCOMPARE(PatientChangeLog::prunedUpTo(env.db), newest);
        QVERIFY(env.db.scalar(QStringLiteral("SELECT count(*) FROM patient_change_mark")).toInt() <= 2);

        // The index that had not read the changes reads everything instead.
        QCOMPARE(behind.search(QStringLiteral("李四"), F::Name), std::vector<qint64>{b});
        QCOMPARE(behind.search(QStringLiteral("王五"), F::Name), std::vector<qint64>{a});
        QCOMPARE(behind.search(QStringLiteral("张三"), F::Name), std::vector<qint64>{});
        // Both carry on with what comes after.
        const qint64 c = addPatient(env.db, QStringLiteral("赵六"));
        env.db.deleteRow(QStringLiteral("Oral_Patient"), b);
        for (PatientSearchIndex *index : {&ahead, &behind}) {
            QCOMPARE(index->search(QStringLiteral("赵六"), F::Name), std::vector<qint64>{c});
            QCOMPARE(index->search(QStringLiteral("李四"), F::Name), std::vector<qint64>{});
            QCOMPARE(index->patientCount(), 2);
        }
        // An index made now starts after the pruned part.
        PatientSearchIndex fresh(env.db);
        QCOMPARE(fresh.search(QStringLiteral("王五"), F::Name), std::vector<qint64>{a});
        const qint64 d = addPatient(env.db, QStringLiteral("孙七"));
        QCOMPARE(fresh.search(QStringLiteral("孙七"), F::Name), std::vector<qint64>{d});
    }

    void lateCommitIsFoundAcrossAPruning()
    {
        if (!TestEnv::onPostgres())
            QSKIP("writers are serialised on SQLite: numbers commit in order");
        TestEnv env;
        const QDateTime now = QDateTime::currentDateTime();
        Database other;
        QString error;
        QVERIFY2(other.open(env.db.options(), &error), qPrintable(error));
        addPatient(env.db, QStringLiteral("张三"));
        PatientSearchIndex index(env.db);
        QCOMPARE(index.patientCount(), 0); // not loaded before the first search
        QCOMPARE(index.search(QStringLiteral("张三"), F::Name).size(), size_t(1));

        // Another workstation takes a change number and commits after a later one.
        qint64 late = 0;
        {
            Database::Transaction slow(other);
            late = addPatient(other, QStringLiteral("李四"));
            const qint64 quick = addPatient(env.db, QStringLiteral("王五"));
            QCOMPARE(index.search(QStringLiteral("王五"), F::Name), std::vector<qint64>{quick});
            // A pruning meanwhile takes only what is a day old.
            PatientChangeLog::prune(env.db, now.addDays(2));
            QVERIFY(PatientChangeLog::prunedUpTo(env.db) > 0);
            QCOMPARE(index.search(QStringLiteral("李四"), F::Name), std::vector<qint64>{});
            // An index loaded now also waits for the number still open.
            PatientSearchIndex loadedMeanwhile(env.db);
            QCOMPARE(loadedMeanwhile.search(QStringLiteral("李四"), F::Name), std::vector<qint64>{});
            slow.commit();
            QCOMPARE(loadedMeanwhile.search(QStringLiteral("李四"), F::Name), std::vector<qint64>{late});
        }
        QCOMPARE(index.search(QStringLiteral("李四"), F::Name), std::vector<qint64>{late});
        other.close();
    }
};

CLINIC_TEST(PatientChangeLogTest)
#include "PatientChangeLogTest.moc"
