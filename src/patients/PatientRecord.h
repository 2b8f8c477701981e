#pragma once

#include "framework/ReportDataset.h"
#include "patients/RecordNumbers.h"

#include <QDate>
#include <QVariantMap>

class Database;

// What the patient record window reads and proposes besides its own row: the
// values of a new patient and the data the printed record is filled from.
// Every function throws DbError when the store refuses.
class PatientRecord {
public:
    // The first values of a new patient: the next record number after the
    // sample prefix, 男, and today as first visit and next revisit. A record
    // number that cannot be read is left out (it can still be typed) and the
    // store's message returned in *numberError.
    static QVariantMap newPatientValues(Database &db, const QString &sample, const QDate &today,
                                        QString *numberError = nullptr);
    // The printed record's datasets: Master (the patient with its doctor's name
    // in 医生; no row for an unknown patient) and Company.
    static ReportDataset patientForReport(Database &db, qint64 patientId);
    static ReportDataset companyForReport(Database &db);
};
