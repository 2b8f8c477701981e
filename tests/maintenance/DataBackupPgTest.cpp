/*
 * Runs backup, restore and compaction against a real PostgreSQL server and compares the rows
 * before and after. init() decides before each test whether the server and both command-line tools
 * are there. Every test then makes its own TestEnv, changes the doctors table and reads the result
 * back through the same connection, which must still be open after a restore.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"
#include "support/Builders.h"

#include "data/Schema.h"
#include "maintenance/DataBackup.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {

// Names in key order, so a comparison shows both missing rows and a changed order.
QStringList doctors(Database &db)
{
    QStringList out;
    QSqlQuery q = db.query(QStringLiteral("SELECT Medical_Name FROM Oral_Medical ORDER BY ID"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

// Backup through pg_dump / pg_restore on the test server's private schema.
class DataBackupPgTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before each test function, and a QSKIP here skips that function instead of
    // failing it.
    void init()
    {
        if (!TestEnv::onPostgres())
            QSKIP("PostgreSQL tests run when CLINIC_TEST_PG is set");
        if (DataBackup::pgTool(QStringLiteral("pg_dump")).isEmpty() || DataBackup::pgTool(QStringLiteral("pg_restore")).isEmpty())
            QSKIP("pg_dump / pg_restore not installed");
    }

    void backupChangeRestoreGivesTheRowsBack()
    {
        TestEnv env;
        QVERIFY(env.db.dialect().isPostgres());
        addDoctor(env.db, QStringLiteral("王医生"));
        // The apostrophe shows whether names pass through dump and restore without breaking the
        // SQL quoting.
        addDoctor(env.db, QStringLiteral("O'Brien"));
        DataBackup backup(env.db);
        const QString file = env.path(QStringLiteral("pg.BAK"));
        DataBackup::Result r = backup.backup(file);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(backup.checkBackupFile(file).ok);

        addDoctor(env.db, QStringLiteral("赵医生"));
        // The data now differs from the backup both ways, with one row too many and one missing;
        // the restore has to undo both.
        env.db.exec(QStringLiteral("DELETE FROM Oral_Medical WHERE Medical_Name=?"), {QStringLiteral("王医生")});
        const QString keep = env.path(QStringLiteral("keep.BAK"));
        r = backup.restore(file, keep);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(env.db.isOpen());
        QCOMPARE(doctors(env.db), (QStringList{QStringLiteral("王医生"), QStringLiteral("O'Brien")}));
        QVERIFY(QFile::exists(keep));
        // New rows get fresh keys after the restore.
        addDoctor(env.db, QStringLiteral("钱医生"));
        // Two restored rows and the new one make three different keys. If the key counter were not
        // carried past the restored IDs, the new row could get a key already in use.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(DISTINCT ID) FROM Oral_Medical")).toInt(), 3);
    }

    void restoreRefusesWhatIsNotOurDatabase()
    {
        TestEnv env;
        addDoctor(env.db, QStringLiteral("王医生"));
        const QString file = env.path(QStringLiteral("junk.BAK"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // PGDMP is how a pg_dump archive in custom format begins, so a look at the first bytes
        // would not be enough to refuse this file.
        f.write("PGDMP but not really");
        f.close();
        DataBackup backup(env.db);
        QVERIFY(!backup.checkBackupFile(file).ok);
        QVERIFY(!backup.restore(file).ok);
        QVERIFY(env.db.isOpen());
        QCOMPARE(doctors(env.db), QStringList{QStringLiteral("王医生")});
    }

    void compactKeepsEveryRow()
    {
        TestEnv env;
        for (int i = 0; i < 50; ++i)
            addDoctor(env.db, QStringLiteral("医生%1").arg(i));
        // Deletes the rows with even keys, so that compaction has dead rows to clear away.
        env.db.exec(QStringLiteral("DELETE FROM Oral_Medical WHERE ID % 2 = 0"));
        QMap<QString, int> before;
        for (const TableDef &t : Schema::tables())
            before.insert(t.name, env.db.scalar(QStringLiteral("SELECT count(*) FROM ") + t.name).toInt());
        DataBackup backup(env.db);
        const DataBackup::Result r = backup.compact();
        QVERIFY2(r.ok, qPrintable(r.error));
        for (const TableDef &t : Schema::tables())
            QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM ") + t.name).toInt(), before.value(t.name));
    }
};

CLINIC_TEST(DataBackupPgTest)
#include "DataBackupPgTest.moc"
