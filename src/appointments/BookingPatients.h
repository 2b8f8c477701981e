#pragma once

#include <QString>

struct AppContext;

// A patient registered on the spot while booking ("新患者登记" in 登记预约):
// the same name rule, spelling code and record number as the patient record
// window gives a new patient, stored in one transaction.
class BookingPatients {
public:
    struct NewPatient {
        QString name;
        QString sex;
        QString mobile;
    };
    struct Result {
        qint64 id = 0;   // the new patient; 0 when refused
        QString refusal; // the name rule's message
        QString number;  // the record number given
    };
    // Throws DbError when the store refuses (nothing stored then).
    static Result registerPatient(AppContext &ctx, const NewPatient &p);
};
