/*
 * Runs the row counting and deleting helpers against a test database, and the key writing and
 * deleting helpers against the config file of a test folder. Both tests follow a change with a
 * separate read, so a helper that merely reports success still fails.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"

#include "common/DataRoutines.h"
#include "common/IniFile.h"

#include <QTest>

class DataRoutinesTest : public QObject {
    Q_OBJECT
private slots:
    void countAndDeleteBindTheValue()
    {
        TestEnv env;
        for (const QString &n : {QStringLiteral("O'Brien"), QStringLiteral("100%"), QStringLiteral("a_b")})
            env.db.insertRow(QStringLiteral("Oral_Color"), {{QStringLiteral("Color_Name"), n}});
        QCOMPARE(CountRows(env.db, QStringLiteral("Oral_Color"), QStringLiteral("Color_Name"), QStringLiteral("O'Brien")), 1);
        // Spliced into the SQL, this text would match all three rows; bound as a value, it equals
        // no stored name.
        QCOMPARE(CountRows(env.db, QStringLiteral("Oral_Color"), QStringLiteral("Color_Name"), QStringLiteral("' OR '1'='1")), 0);
        QVERIFY(DeleteRows(env.db, QStringLiteral("Oral_Color"), QStringLiteral("Color_Name"), QStringLiteral("100%")));
        QCOMPARE(CountRows(env.db, QStringLiteral("Oral_Color"), QStringLiteral("Color_Name"), QStringLiteral("100%")), 0);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Color")).toInt(), 2);
        QString error;
        QVERIFY(!DeleteRows(env.db, QStringLiteral("Oral_Color"), QStringLiteral("no_such_column"), 1, &error));
        QVERIFY(!error.isEmpty());
        // A table name can't be bound as a value, so a bad one must raise DbError here, while
        // DeleteRows above returns false and fills the error text.
        QVERIFY_THROWS_EXCEPTION(DbError, CountRows(env.db, QStringLiteral("Oral_Color; DROP TABLE x"), QStringLiteral("ID"), 1));
    }

    void pickListKeys()
    {
        TestEnv env;
        QVERIFY(IniWriteKey(env.folder, QStringLiteral("Zy"), QStringLiteral("牙医")));
        // A new key goes behind those the section already holds.
        QVERIFY(IniFile(env.folder.configFile()).keys(QStringLiteral("Zy")).endsWith(QStringLiteral("牙医")));
        QVERIFY(IniDeleteKey(env.folder, QStringLiteral("Zy"), QStringLiteral("牙医")));
        QVERIFY(!IniFile(env.folder.configFile()).keys(QStringLiteral("Zy")).contains(QStringLiteral("牙医")));
    }
};

CLINIC_TEST(DataRoutinesTest)
#include "DataRoutinesTest.moc"
