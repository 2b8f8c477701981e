#pragma once

#include "support/TestEnv.h"
#include "support/Builders.h"

#include <QDateTime>
#include <QSqlQuery>

// Small helpers shared by the appointment tests: a patient, a doctor, an
// appointment with its booking day, and the IDs a list statement returns.
namespace AppointmentFixture {

inline qint64 patient(TestEnv &env, const QString &name, const QString &sp = {}, const QString &mobile = {})
{
    return addPatient(env.db, name, {{QStringLiteral("hz_SP"), sp},
                                                             {QStringLiteral("hz_Moblie"), mobile}});
}

inline qint64 doctor(TestEnv &env, const QString &name)
{
    return addDoctor(env.db, name, {{QStringLiteral("Medical_Title"), QStringLiteral("主治医师")}});
}

// An appointment at `at`, booked on `booked` (invalid: no booking day).
inline qint64 appointment(TestEnv &env, qint64 patient, qint64 doctor, const QDateTime &at,
                          const QString &content = {}, const QDate &booked = QDate(2024, 3, 5))
{
    QVariantMap v{{QStringLiteral("Patient_ID"), patient},
                  {QStringLiteral("Reservation_Medical"), doctor},
                  {QStringLiteral("Reservation_Date"), at},
                  {QStringLiteral("Reservation_Content"), content},
                  {QStringLiteral("Reservation_Interval"), QStringLiteral("30分钟")}};
    // Without a booking day the column is emptied (the store would fill in today).
    v.insert(QStringLiteral("CREATEDATE"),
             booked.isValid() ? QVariant(QDateTime(booked, QTime(0, 0))) : QVariant(QMetaType::fromType<QDateTime>()));
    return env.db.insertRow(QStringLiteral("Oral_Reservation"), v);
}

template <class Statement>
QList<qint64> ids(TestEnv &env, const Statement &s)
{
    QList<qint64> out;
    QSqlQuery q = env.db.query(s.sql, s.values);
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

} // namespace AppointmentFixture
