/*
 * Exercises backup, restore and compaction on SQLite files, including refusal, cancelling and a
 * second connection to the same database. The tests share one pattern: fill a fresh TestEnv, run
 * one DataBackup operation, then check its Result, the rows, whether the connection is still
 * usable and whether work files were left behind. Progress and cancel callbacks serve as hooks
 * into the running operation: one test writes from another connection there, another counts
 * reports to decide when to stop.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"
#include "support/Builders.h"

#include "data/Schema.h"
#include "maintenance/DataBackup.h"
#include "app/DemoClinic.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace {

// Keeps these tests on SQLite even when the test run is set up for PostgreSQL.
TestEnv::Options sqlite()
{
    TestEnv::Options o;
    o.forceSqlite = true;
    return o;
}

// A table name cannot be bound as a parameter, so it is joined into the SQL; pass names from the
// schema, not free text.
int count(Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

QStringList doctors(Database &db)
{
    QStringList out;
    QSqlQuery q = db.query(QStringLiteral("SELECT Medical_Name FROM Oral_Medical ORDER BY ID"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A second connection to the same file, as another workstation has.
class OtherWorkstation {
public:
    // Qt keeps connections by name, and adding one under a name in use replaces the earlier one,
    // so each object makes its own name from a UUID.
    explicit OtherWorkstation(const QString &path)
        : m_name(QStringLiteral("other-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Wait up to 10 seconds for a lock instead of failing at once while the backup holds the
        // file.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        QVERIFY(db.open());
    }
    ~OtherWorkstation()
    {
        // The connection must be closed and no QSqlDatabase or QSqlQuery on it may be alive when
        // it is removed; the temporary object here is gone by the next line. The argument false
        // keeps database() from opening it again.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString &sql)
    {
        // The query is local, so its statement ends on return and a SELECT leaves no read lock
        // behind.
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql);
    }

private:
    QString m_name;
};

// A file in the way of a new backup.
bool writeOlderBackup(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("an older backup") > 0;
}

// Files the work may have left beside the database.
QStringList strayFiles(const TestEnv &env)
{
    // Work files have names beginning with ~SM and lie in the database's folder; after any
    // outcome, good or bad, none may remain.
    return QDir(env.path(QStringLiteral("basedata"))).entryList({QStringLiteral("~SM*")}, QDir::Files);
}

} // namespace

class DataBackupSqliteTest : public QObject {
    Q_OBJECT
private slots:
    void backupChangeRestoreGivesTheRowsBack()
    {
        TestEnv env(sqlite());
        addDoctor(env.db, QStringLiteral("王医生"));
        addDoctor(env.db, QStringLiteral("李医生"));
        const QString file = env.path(QStringLiteral("day1.BAK"));
        DataBackup backup(env.db);
        QList<int> seen;
        backup.setProgress([&](int p) { seen << p; });
        QVERIFY(backup.backup(file).ok);
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.last(), 100);

        addDoctor(env.db, QStringLiteral("赵医生"));
        env.db.exec(QStringLiteral("DELETE FROM Oral_Medical WHERE Medical_Name=?"), {QStringLiteral("王医生")});
        QVERIFY(backup.checkBackupFile(file).ok);
        const QString keep = env.path(QStringLiteral("before.BAK"));
        // The second path receives the current data before it is replaced, which is checked at the
        // end of this test.
        const DataBackup::Result r = backup.restore(file, keep);
        QVERIFY2(r.ok, qPrintable(r.error));

        QVERIFY(env.db.isOpen());
        QCOMPARE(doctors(env.db), (QStringList{QStringLiteral("王医生"), QStringLiteral("李医生")}));
        // Writable again, in WAL mode like any start.
        addDoctor(env.db, QStringLiteral("钱医生"));
        QCOMPARE(env.db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QVERIFY(strayFiles(env).isEmpty());

        // The data as it was before the restore is kept.
        Database kept;
        DatabaseOptions o;
        o.sqlitePath = keep;
        QVERIFY(kept.open(o));
        // The state between backup and restore: 王医生 was already deleted and 赵医生 already added.
        QCOMPARE(doctors(kept), (QStringList{QStringLiteral("李医生"), QStringLiteral("赵医生")}));
    }

    void backupIsConsistentWhileAnotherWorkstationWrites()
    {
        TestEnv env(sqlite());
        DemoClinic::Options demo;
        demo.patients = 400;
        demo.today = env.clock.today();
        DemoClinic::generate(env.db, demo);
        OtherWorkstation other(env.folder.databaseFile());
        DataBackup backup(env.db);
        backup.setPagesPerStep(4); // many steps, so writes land between them
        int writes = 0;
        backup.setProgress([&](int) {
            // Runs inside the backup, between its steps, and counts just the inserts that
            // succeeded. The limit of 40 ends the writing, so the backup gets quiet steps to
            // finish in even if a write makes it start over.
            if (writes < 40 && other.exec(QStringLiteral("INSERT INTO Oral_Medical (Medical_Name) VALUES ('新医生')")))
                ++writes;
        });
        const QString file = env.path(QStringLiteral("busy.BAK"));
        const DataBackup::Result r = backup.backup(file);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(writes > 0);
        const DataBackup::Result check = backup.checkBackupFile(file);
        QVERIFY2(check.ok, qPrintable(check.error));

        Database copy;
        DatabaseOptions o;
        o.sqlitePath = file;
        QVERIFY(copy.open(o));
        // The other connection does not touch patients, so here the number must be exact.
        QCOMPARE(count(copy, QStringLiteral("Oral_Patient")), 400);
        const int copied = copy.scalar(QStringLiteral("SELECT count(*) FROM Oral_Medical WHERE Medical_Name='新医生'")).toInt();
        // How many of the new doctors are in the copy depends on the moment it captures, so any
        // number from none to all of them is right.
        QVERIFY(copied >= 0 && copied <= writes);
    }

    void backupReplacesAnExistingFile()
    {
        TestEnv env(sqlite());
        const QString file = env.path(QStringLiteral("old.BAK"));
        QVERIFY(writeOlderBackup(file));
        DataBackup backup(env.db);
        QVERIFY(backup.backup(file).ok);
        QVERIFY(backup.checkBackupFile(file).ok);
        // This looks in the target's folder, where strayFiles() does not look.
        QVERIFY(QDir(env.dir.path()).entryList({QStringLiteral("~SM*")}).isEmpty());
        // Not onto the database itself.
        QVERIFY(!backup.backup(env.folder.databaseFile()).ok);
        QVERIFY(env.db.isOpen());
    }

    void restoreRefusesWhatIsNotOurDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << "text";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("damaged backup") << "damaged";
        QTest::newRow("from a newer program") << "newer";
    }
    void restoreRefusesWhatIsNotOurDatabase()
    {
        QFETCH(QString, kind);
        TestEnv env(sqlite());
        addDoctor(env.db, QStringLiteral("王医生"));
        const QString file = env.path(QStringLiteral("chosen.BAK"));
        // For "empty" the file is opened and nothing is written, which leaves a file of zero
        // bytes.
        if (kind == QLatin1String("text") || kind == QLatin1String("empty")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("text"))
                f.write(QByteArray("这不是数据库\n").repeated(500));
        } else if (kind == QLatin1String("foreign")) {
            // A sound SQLite database, but without the clinic's tables, so it can be refused for
            // its content alone.
            Database other;
            DatabaseOptions o;
            o.sqlitePath = file;
            QVERIFY(other.open(o));
            other.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"));
            other.close();
        } else {
            // The last two kinds start from a good backup and spoil one thing in it.
            QVERIFY(DataBackup(env.db).backup(file).ok);
            if (kind == QLatin1String("newer")) {
                Database b;
                DatabaseOptions o;
                o.sqlitePath = file;
                QVERIFY(b.open(o));
                // One above the version this program knows, the smallest step that must be
                // refused.
                b.exec(QStringLiteral("UPDATE clinic_schema SET version=?"), {Schema::kVersion + 1});
                b.close();
            } else {
                QFile f(file);
                // ReadWrite keeps the content; WriteOnly would cut the file to nothing.
                QVERIFY(f.open(QIODevice::ReadWrite));
                const qint64 size = f.size();
                // Scribble over the middle pages, keep the header.
                f.seek(size / 2);
                // Starting at half and writing at most a third ends at five sixths, so the file
                // does not grow. With 12000 bytes, min(8192, 4000) = 4000 bytes from offset 6000
                // are overwritten.
                f.write(QByteArray(int(qMin<qint64>(8192, size / 3)), '\x5a'));
                f.close();
            }
        }
        // Makes sure that a file found there at the end could only come from the restore.
        QFile::remove(env.path(QStringLiteral("keep.BAK")));
        DataBackup backup(env.db);
        QVERIFY(!backup.checkBackupFile(file).ok);
        const DataBackup::Result r = backup.restore(file, env.path(QStringLiteral("keep.BAK")));
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        // The database is as it was and still in use.
        QVERIFY(env.db.isOpen());
        QCOMPARE(doctors(env.db), QStringList{QStringLiteral("王医生")});
        addDoctor(env.db, QStringLiteral("李医生"));
        QVERIFY(strayFiles(env).isEmpty());
        QVERIFY(!QFile::exists(env.path(QStringLiteral("keep.BAK"))));
    }

    void restoreAndCompactWaitForOtherWorkstations()
    {
        TestEnv env(sqlite());
        addDoctor(env.db, QStringLiteral("王医生"));
        const QString file = env.path(QStringLiteral("a.BAK"));
        DataBackup backup(env.db);
        QVERIFY(backup.backup(file).ok);
        addDoctor(env.db, QStringLiteral("李医生"));
        {
            // The block matters: at its end the destructor closes the connection, and the last
            // part of the test needs the database to itself.
            OtherWorkstation other(env.folder.databaseFile());
            // SQLite opens a file lazily, so it takes a first query for this connection to really
            // hold the database.
            QVERIFY(other.exec(QStringLiteral("SELECT count(*) FROM Oral_Medical")));
            const DataBackup::Result r = backup.restore(file);
            // The operation gives up with a message about other workstations and does not go on
            // until they leave.
            QVERIFY(!r.ok);
            QVERIFY2(r.error.contains(QStringLiteral("其他工作站")), qPrintable(r.error));
            const DataBackup::Result c = backup.compact();
            QVERIFY(!c.ok);
            QVERIFY2(c.error.contains(QStringLiteral("其他工作站")), qPrintable(c.error));
            // The other workstation keeps working on the same data.
            QVERIFY(other.exec(QStringLiteral("INSERT INTO Oral_Medical (Medical_Name) VALUES ('赵医生')")));
        }
        QVERIFY(env.db.isOpen());
        QCOMPARE(doctors(env.db),
                 (QStringList{QStringLiteral("王医生"), QStringLiteral("李医生"), QStringLiteral("赵医生")}));
        QVERIFY(strayFiles(env).isEmpty());
        // Once alone, both work.
        QVERIFY(backup.compact().ok);
        QVERIFY(backup.restore(file).ok);
        // The backup was made when 王医生 was the only doctor, so the two added later are gone.
        QCOMPARE(doctors(env.db), QStringList{QStringLiteral("王医生")});
    }

    // Cancel where the work can stop: everything stays as it was.
    void cancelLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<int>("stopAfter"); // progress reports before the answer turns to yes
        // With 0 the very first question is answered yes, before any progress; with 2 the work
        // goes on until two reports have come.
        QTest::newRow("backup at once") << "backup" << 0;
        QTest::newRow("backup midway") << "backup" << 2;
        QTest::newRow("restore while copying") << "restore" << 0;
        QTest::newRow("restore before the swap") << "restore" << 3;
        QTest::newRow("compaction") << "compact" << 1;
    }

    void cancelLeavesEverythingAsItWas()
    {
        QFETCH(QString, work);
        QFETCH(int, stopAfter);
        TestEnv env(sqlite());
        DemoClinic::Options demo;
        demo.patients = 300;
        demo.today = env.clock.today();
        DemoClinic::generate(env.db, demo);
        addDoctor(env.db, QStringLiteral("王医生"));
        const QString earlier = env.path(QStringLiteral("earlier.BAK"));
        QVERIFY(DataBackup(env.db).backup(earlier).ok);
        addDoctor(env.db, QStringLiteral("李医生"));
        const QStringList before = doctors(env.db);
        const QString target = env.path(QStringLiteral("target.BAK"));
        // An earlier file at the target must outlive a cancelled backup, so its content is
        // compared at the end.
        QVERIFY(writeOlderBackup(target));

        DataBackup backup(env.db);
        // Small steps over 300 patients give enough reports to reach stopAfter before the work is
        // done.
        backup.setPagesPerStep(4);
        int reports = 0;
        backup.setProgress([&](int) { ++reports; });
        // Both callbacks share reports by reference: progress raises it and cancel compares it, so
        // stopping depends on the work done and not on time.
        backup.setCancel([&] { return reports >= stopAfter; });
        DataBackup::Result r;
        if (work == u"backup")
            r = backup.backup(target);
        else if (work == u"restore")
            r = backup.restore(earlier, env.path(QStringLiteral("keep.BAK")));
        else
            r = backup.compact();
        QVERIFY(!r.ok);
        // Cancelling has its own flag, so a caller can tell it from an error although ok is false
        // in both cases.
        QVERIFY2(r.cancelled, qPrintable(r.error));
        QVERIFY(env.db.isOpen());
        QCOMPARE(doctors(env.db), before);
        QCOMPARE(env.db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // Of the three kinds of work just the backup is given this path; for the others this
        // merely confirms that the file was left alone.
        QCOMPARE(kept.readAll(), QByteArray("an older backup"));
        QVERIFY(strayFiles(env).isEmpty());
        addDoctor(env.db, QStringLiteral("新医生"));
    }

    void compactKeepsEveryRow()
    {
        TestEnv env(sqlite());
        DemoClinic::Options demo;
        demo.patients = 600;
        demo.today = env.clock.today();
        DemoClinic::generate(env.db, demo);
        // Leave free pages behind.
        env.db.exec(QStringLiteral("DELETE FROM Oral_Patient WHERE ID > 100"));
        // Moves the write-ahead log into the database file and empties it, so the size taken below
        // covers the whole data.
        env.db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        // Makes sure there are free pages to give back; otherwise the checks after compacting
        // would prove nothing.
        QVERIFY(env.db.scalar(QStringLiteral("PRAGMA freelist_count")).toInt() > 0);
        QMap<QString, int> before;
        for (const TableDef &t : Schema::tables())
            before.insert(t.name, count(env.db, t.name));
        const qint64 sizeBefore = QFileInfo(env.folder.databaseFile()).size();

        DataBackup backup(env.db);
        int calls = 0;
        backup.setProgress([&](int) { ++calls; });
        const DataBackup::Result r = backup.compact();
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(calls > 0);
        QVERIFY(env.db.isOpen());
        for (const TableDef &t : Schema::tables())
            QCOMPARE(count(env.db, t.name), before.value(t.name));
        // No free pages left and a smaller file show that the space was really returned, not just
        // that the call succeeded.
        QCOMPARE(env.db.scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
        QVERIFY(QFileInfo(env.folder.databaseFile()).size() < sizeBefore);
        QCOMPARE(env.db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // The file must come back in the mode it had, as other connections to it rely on WAL too.
        QCOMPARE(env.db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        addDoctor(env.db, QStringLiteral("新医生"));
        QVERIFY(strayFiles(env).isEmpty());
    }
};

CLINIC_TEST(DataBackupSqliteTest)
#include "DataBackupSqliteTest.moc"
