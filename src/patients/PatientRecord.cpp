/*
 * Gathers what surrounds a patient row: the rule for its name, the starting values of a new one,
 * and the datasets its printed record is filled from. The functions keep no state and work on the
 * Database passed in.
 */
#include "patients/PatientRecord.h"

#include "catalogues/Doctors.h"

#include "data/Database.h"

#include <QSqlQuery>

NameRule PatientRecord::nameRule()
{
    return NameRule(QStringLiteral("Oral_Patient"), QStringLiteral("hz_Name"), QStringLiteral("hz_SP"),
                    NameRule::Renames::Allowed, NameRule::Code::Always);
}

QVariantMap PatientRecord::newPatientValues(Database &db, const QString &sample, const QDate &today, QString *numberError)
{
    QVariantMap values{{QStringLiteral("hz_sex"), QStringLiteral("男")},
                       {QStringLiteral("hz_firstDate"), today},
                       {QStringLiteral("hz_Return_visit"), today}};
    // The other values are already in the map, so a failure costs only the number. On success
    // *numberError is not touched; a caller reusing the string must clear it first.
    try {
        values.insert(QStringLiteral("hz_blh"), RecordNumbers::newNumber(sample, RecordNumbers::nextSequence(db)));
    } catch (const DbError &e) {
        if (numberError)
            *numberError = e.message();
    }
    return values;
}

ReportDataset PatientRecord::patientForReport(Database &db, qint64 patientId)
{
    QSqlQuery patient = db.query(QStringLiteral("SELECT * FROM Oral_Patient WHERE ID = ?"), {patientId});
    ReportDataset master = ReportDataset::fromQuery(patient);
    // Added before the row check, so the column exists even for an unknown patient.
    master.addField(QStringLiteral("医生"));
    if (master.rowCount() > 0)
        master.setValue(0, QStringLiteral("医生"), Doctors::nameOf(db, master.value(0, QStringLiteral("hz_Medical"))));
    return master;
}

ReportDataset PatientRecord::companyForReport(Database &db)
{
    // Without a WHERE, whatever rows COMPANY holds go into the dataset.
    QSqlQuery company = db.query(QStringLiteral("SELECT * FROM COMPANY"));
    return ReportDataset::fromQuery(company);
}
