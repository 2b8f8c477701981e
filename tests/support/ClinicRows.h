#pragma once

#include "support/TestEnv.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

// Rows of the clinic's tables as tests need them, stored straight into the
// test's database: a patient (optionally with a doctor, a recall interval and
// a first visit), a doctor, a visit and a bill on a day.
namespace ClinicRows {

struct PatientRow {
    QString name;
    qint64 doctor = 0;
    int recallMonths = 0; // 0: none
    QDate firstVisit;
    QString mobile;
};

inline QVariant dateOrNull(const QDate &d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(QMetaType::fromType<QDateTime>());
}

inline qint64 patient(TestEnv &env, const PatientRow &p)
{
    return env.db.insertRow(QStringLiteral("Oral_Patient"),
                            {{QStringLiteral("hz_Name"), p.name},
                             {QStringLiteral("hz_Medical"), p.doctor ? QVariant(p.doctor) : QVariant(QMetaType::fromType<int>())},
                             {QStringLiteral("hz_RecallMonths"),
                              p.recallMonths ? QVariant(p.recallMonths) : QVariant(QMetaType::fromType<int>())},
                             {QStringLiteral("hz_firstDate"), dateOrNull(p.firstVisit)},
                             {QStringLiteral("hz_Moblie"), p.mobile}});
}

inline qint64 doctor(TestEnv &env, const QString &name)
{
    return env.db.insertRow(QStringLiteral("Oral_Medical"), {{QStringLiteral("Medical_Name"), name}});
}

inline qint64 visit(TestEnv &env, qint64 patient, const QDate &day)
{
    return env.db.insertRow(QStringLiteral("fuZheng"), {{QStringLiteral("hz_id"), patient},
                                                        {QStringLiteral("fz_date"), dateOrNull(day)}});
}

inline qint64 bill(TestEnv &env, qint64 patient, const QDate &day)
{
    static int number = 0;
    return env.db.insertRow(QStringLiteral("Oral_ChargeMain"),
                            {{QStringLiteral("Charge_dh"), QStringLiteral("T%1").arg(++number)},
                             {QStringLiteral("Patient_id"), patient},
                             {QStringLiteral("CREATEDATE"), dateOrNull(day)}});
}

} // namespace ClinicRows
