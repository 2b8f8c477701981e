/*
 * Checks the database layer on a real test store: transactions that keep everything or nothing,
 * searches for literal text, and dates that come back as they went in. The tests write through
 * insertRow and read back with query or scalar, building the parts that depend on the SQL dialect
 * through Dialect. Each starts with its own TestEnv, so row counts can be given as fixed numbers.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"

#include "data/Dialect.h"

#include <QTest>

class DatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void transactionAllOrNothing()
    {
        TestEnv env;
        try {
            // Leaving the scope without commit() rolls the work back. The third insert throws, so
            // tx is destroyed on the way to the handler, before the counts below are read.
            Database::Transaction tx(env.db);
            env.db.insertRow(QStringLiteral("Oral_ChargeMain"), {{QStringLiteral("Charge_dh"), QStringLiteral("A1")}});
            env.db.insertRow(QStringLiteral("Oral_Charge"), {{QStringLiteral("Charge_dh"), QStringLiteral("A1")}});
            env.db.insertRow(QStringLiteral("Oral_ChargeMain"), {{QStringLiteral("Charge_dh"), QStringLiteral("A1")}}); // duplicate
            tx.commit();
            QFAIL("duplicate bill number accepted");
        } catch (const DbError &) {
        }
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_ChargeMain")).toInt(), 0);
        // This row was valid by itself; it goes because it shares the transaction with the failed
        // one.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Charge")).toInt(), 0);

        // An inner part that gives up spoils the outer save too.
        {
            Database::Transaction outer(env.db);
            env.db.insertRow(QStringLiteral("Oral_Color"), {{QStringLiteral("Color_Name"), QStringLiteral("A1")}});
            { Database::Transaction inner(env.db); }
            // The inner transaction ended without a commit, so the outer commit must throw rather
            // than save half the work.
            QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
        }
        // Read after the outer scope has closed, when the rollback is done.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Color")).toInt(), 0);
    }

    void likeIsLiteralAndCaseInsensitive_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // As a wildcard, % would find 500折扣 too.
        QTest::newRow("percent literal") << QStringLiteral("50%") << QStringList{"50%折扣"};
        // As a wildcard, _ would find axb too.
        QTest::newRow("underscore literal") << QStringLiteral("a_b") << QStringList{"a_b"};
        QTest::newRow("quote") << QStringLiteral("O'B") << QStringList{"O'Brien"};
        QTest::newRow("case") << QStringLiteral("BRIEN") << QStringList{"O'Brien"};
        QTest::newRow("chinese") << QStringLiteral("折扣") << QStringList{"50%折扣", "500折扣"};
        QTest::newRow("backslash") << QStringLiteral("c\\d") << QStringList{"c\\d"};
    }
    void likeIsLiteralAndCaseInsensitive()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        TestEnv env;
        for (const char *n : {"50%折扣", "500折扣", "a_b", "axb", "O'Brien", "c\\d"})
            env.db.insertRow(QStringLiteral("Oral_Color"), {{QStringLiteral("Color_Name"), QString::fromUtf8(n)}});
        // containsPattern prepares the typed text and like() builds the matching condition, so the
        // two are used together. ORDER BY ID returns the rows as inserted, the order the expected
        // lists rely on.
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Color_Name FROM Oral_Color WHERE ")
                                       + env.db.dialect().like(QStringLiteral("Color_Name"), QStringLiteral("?"))
                                       + QStringLiteral(" ORDER BY ID"),
                                   {Dialect::containsPattern(typed)});
        QStringList got;
        while (q.next())
            got << q.value(0).toString();
        QCOMPARE(got, found);
    }

    void datesRoundTrip()
    {
        TestEnv env;
        const QDateTime at(QDate(2024, 3, 5), QTime(23, 59, 30));
        env.db.insertRow(QStringLiteral("Oral_Reservation"), {{QStringLiteral("Reservation_Date"), at}});
        // A date without a time is stored so that it compares as midnight, which the range check
        // below depends on.
        env.db.insertRow(QStringLiteral("Oral_Reservation"), {{QStringLiteral("Reservation_Date"), QDate(2024, 3, 6)}});
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Reservation_Date FROM Oral_Reservation ORDER BY ID")).toDateTime(), at);
        // Both ends of a range are included: midnight tomorrow counts.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Reservation WHERE Reservation_Date BETWEEN ? AND ?"),
                               {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QDateTime(QDate(2024, 3, 6), QTime(0, 0))})
                     .toInt(),
                 2);
        const Dialect &d = env.db.dialect();
        // 2024 * 100 + 3 = 202403, so year and month must come back as numbers, not text. The
        // scalar is taken from the first row, the one of 5 March.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT ") + d.year(QStringLiteral("Reservation_Date")) + u'*' + QStringLiteral("100+")
                               + d.month(QStringLiteral("Reservation_Date")) + QStringLiteral(" FROM Oral_Reservation ORDER BY ID"))
                     .toInt(),
                 202403);
    }
};

CLINIC_TEST(DatabaseTest)
#include "DatabaseTest.moc"
