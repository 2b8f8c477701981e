#pragma once

#include "support/Builders.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

// The recall tests' rows, in their words: a patient with a doctor, a recall
// interval and a first visit, a doctor, a visit and a bill on a day. Built on
// the shared builders, so a table's required columns are known in one place.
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
    return addPatient(env.db, p.name,
                      {{QStringLiteral("hz_Medical"), p.doctor ? QVariant(p.doctor) : QVariant(QMetaType::fromType<int>())},
                       {QStringLiteral("hz_RecallMonths"), p.recallMonths ? QVariant(p.recallMonths) : QVariant(QMetaType::fromType<int>())},
                       {QStringLiteral("hz_firstDate"), dateOrNull(p.firstVisit)},
                       {QStringLiteral("hz_Moblie"), p.mobile}});
}

inline qint64 doctor(TestEnv &env, const QString &name)
{
    return addDoctor(env.db, name);
}

inline qint64 visit(TestEnv &env, qint64 patient, const QDate &day)
{
    return env.db.insertRow(QStringLiteral("fuZheng"), {{QStringLiteral("hz_id"), patient},
                                                        {QStringLiteral("fz_date"), dateOrNull(day)}});
}

inline qint64 bill(TestEnv &env, qint64 patient, const QDate &day)
{
    static int number = 0;
    return addBill(env.db, QStringLiteral("T%1").arg(++number), patient, {{QStringLiteral("CREATEDATE"), dateOrNull(day)}});
}

} // namespace ClinicRows
