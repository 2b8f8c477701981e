/*
 * Checks what PatientRecord and Doctors read from the database for the patient record window: the
 * values a new patient starts with, and the patient and company datasets handed to reports. Each
 * test fills its own TestEnv with the few rows it needs, calls the static readers and compares the
 * fields by column name. Missing references matter as much as present ones, so a null or unknown
 * doctor or patient has to give empty results.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/Builders.h"

#include "catalogues/Doctors.h"
#include "patients/PatientRecord.h"

#include <QTest>

// What the patient record window reads besides its own row.
class PatientRecordTest : public QObject {
    Q_OBJECT
private slots:
    void newPatientGetsTheNextNumberAndToday()
    {
        TestEnv env;
        const QDate today(2024, 3, 5);
        QVariantMap v = PatientRecord::newPatientValues(env.db, QStringLiteral("202435_1"), today);
        QCOMPARE(v.value(QStringLiteral("hz_blh")).toString(), QStringLiteral("202435_1"));
        QCOMPARE(v.value(QStringLiteral("hz_sex")).toString(), QStringLiteral("男"));
        QCOMPARE(v.value(QStringLiteral("hz_firstDate")).toDate(), today);
        QCOMPARE(v.value(QStringLiteral("hz_Return_visit")).toDate(), today);

        // The stored number supplies the count and the argument supplies the prefix: 202434_7 with
        // 202435_1 gives 202435_8, since 7 + 1 = 8. With an empty argument just the 8 is left.
        addPatient(env.db, QStringLiteral("张伟"), {{QStringLiteral("hz_blh"), QStringLiteral("202434_7")}});
        v = PatientRecord::newPatientValues(env.db, QStringLiteral("202435_1"), today);
        QCOMPARE(v.value(QStringLiteral("hz_blh")).toString(), QStringLiteral("202435_8"));
        v = PatientRecord::newPatientValues(env.db, QString(), today);
        QCOMPARE(v.value(QStringLiteral("hz_blh")).toString(), QStringLiteral("8"));
    }

    void doctorNamesAndTheReportData()
    {
        TestEnv env;
        const qint64 doctor = addDoctor(env.db, QStringLiteral("李医生"));
        const qint64 with = addPatient(env.db, QStringLiteral("O'Brien"), {{QStringLiteral("hz_Medical"), doctor}});
        const qint64 without = addPatient(env.db, QStringLiteral("王芳"));
        env.db.insertRow(QStringLiteral("COMPANY"), {{QStringLiteral("COMPANY_NAME"), QStringLiteral("澄穗口腔")}});

        QCOMPARE(Doctors::nameOf(env.db, doctor), QStringLiteral("李医生"));
        QCOMPARE(Doctors::nameOf(env.db, QVariant()), QString());
        QCOMPARE(Doctors::nameOf(env.db, doctor + 100), QString());

        ReportDataset master = PatientRecord::patientForReport(env.db, with);
        QCOMPARE(master.rowCount(), 1);
        QCOMPARE(master.value(0, QStringLiteral("hz_Name")).toString(), QStringLiteral("O'Brien"));
        QCOMPARE(master.value(0, QStringLiteral("医生")).toString(), QStringLiteral("李医生"));
        master = PatientRecord::patientForReport(env.db, without);
        QCOMPARE(master.value(0, QStringLiteral("医生")).toString(), QString());
        // An unknown patient gives no row, yet the doctor column must still exist so that a report
        // can find the field by name.
        master = PatientRecord::patientForReport(env.db, without + 100);
        QCOMPARE(master.rowCount(), 0);
        QVERIFY(master.hasField(QStringLiteral("医生")));

        const ReportDataset company = PatientRecord::companyForReport(env.db);
        // The new company need not be the first row, so the rows are searched for its name.
        QVERIFY(company.rowCount() >= 1);
        bool found = false;
        for (int r = 0; r < company.rowCount(); ++r)
            found = found || company.value(r, QStringLiteral("COMPANY_NAME")).toString() == QStringLiteral("澄穗口腔");
        QVERIFY(found);
    }
};

CLINIC_TEST(PatientRecordTest)
#include "PatientRecordTest.moc"
