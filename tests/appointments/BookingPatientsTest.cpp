/*
 * Calls registerPatient on a new environment for each data row, then reads Oral_Patient back to
 * see what was really stored. A refusal comes back as text with id 0 and must leave the table as
 * it was, while success returns the id and record number of the new row. Failures of the database
 * itself take another path: they arrive as a DbError exception, not as refusal text.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"

#include "appointments/BookingPatients.h"
#include "framework/RecordSet.h"

#include <QSqlQuery>
#include <QTest>

// Registering a patient on the spot while booking: the patient record's rules.
class BookingPatientsTest : public QObject {
    Q_OBJECT
private slots:
    void patientRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        // The blanks around the name are part of the case: they must be cut off before storing, so
        // the row is read back as 李四.
        QTest::newRow("new name") << QStringLiteral("  李四 ") << QString();
        QTest::newRow("no name") << QString() << QStringLiteral("您没有填写患者姓名!");
        QTest::newRow("blank name") << QStringLiteral("   ") << QStringLiteral("您没有填写患者姓名!");
        QTest::newRow("name taken") << QStringLiteral("张三") << QStringLiteral("您录入的姓名已经存在!,请更名或加一个识别符号:如张强2");
    }
    void patientRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        TestEnv env; // 2024-03-05
        // This row serves two cases: it makes 张三 a taken name, and its number 202435_7 is the one
        // the next patient follows with 202435_8.
        env.db.insertRow(QStringLiteral("Oral_Patient"), {{QStringLiteral("hz_Name"), QStringLiteral("张三")},
                                                          {QStringLiteral("hz_blh"), QStringLiteral("202435_7")}});
        const BookingPatients::Result r =
            BookingPatients::registerPatient(env.context(), {name, QStringLiteral("女"), QStringLiteral("13900001111")});
        QCOMPARE(r.refusal, refusal);
        const int patients = env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Patient")).toInt();
        if (!refusal.isEmpty()) {
            QCOMPARE(r.id, 0);
            // One is the seeded patient alone, so a refused name has added nothing.
            QCOMPARE(patients, 1);
            return;
        }
        QCOMPARE(patients, 2);
        QSqlQuery q = env.db.query(QStringLiteral("SELECT hz_Name, hz_SP, hz_blh, hz_sex, hz_Moblie, hz_firstDate, CREATEMAN "
                                                  "FROM Oral_Patient WHERE ID = ?"),
                                   {r.id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("李四"));
        // The short form comes from the trimmed name, the first letters of its pinyin: Li Si gives
        // LS.
        QCOMPARE(q.value(1).toString(), QStringLiteral("LS"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("202435_8")); // the record number carries on
        QCOMPARE(r.number, QStringLiteral("202435_8"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("女"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("13900001111"));
        // The raw column value is converted first, and the day alone is compared, so the hour of
        // registering does not matter.
        QCOMPARE(RecordSet::convert(q.value(5), ColumnType::DateTime).toDateTime().date(), QDate(2024, 3, 5));
        QCOMPARE(q.value(6).toString(), env.ctx->login.CurrentUserName);
    }

    // The store's refusal leaves nothing behind.
    void overlongMobileStoresNothing()
    {
        TestEnv env;
        // The 41-digit mobile passes the name rules, and the refusal comes from the store as an
        // exception.
        QVERIFY_THROWS_EXCEPTION(DbError, BookingPatients::registerPatient(
                                              env.context(), {QStringLiteral("王五"), QStringLiteral("男"), QString(41, u'1')}));
        // No patient is seeded here, so zero means the failed insert left no row.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Patient")).toInt(), 0);
    }
};

CLINIC_TEST(BookingPatientsTest)
#include "BookingPatientsTest.moc"
