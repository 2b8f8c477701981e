#pragma once

#include "common/NameRule.h"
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
    // The program whose rights guard patient records.
    static inline const QString kProgram = QStringLiteral("患者信息");
    static inline const QString kNoName = QStringLiteral("您没有填写患者姓名!");
    static inline const QString kDuplicate = QStringLiteral("您录入的姓名已经存在!,请更名或加一个识别符号:如张强2");
    // The patients' name rule: a new patient's name must differ from every
    // other (one renamed later may share it), and leaving the name makes the
    // code anew. Whoever registers a patient states it through here.
    static NameRule nameRule();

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
