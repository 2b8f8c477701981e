/*
 * Inserts single rows for the order tests, directly and without windows. Each insert returns the
 * new id, which a test then puts into the matching column of an order, so the rows an order refers
 * to are created before it.
 */
#pragma once

// Rows the order tests share: doctors, patients, catalogue rows and orders.

#include "support/Builders.h"
#include "data/Database.h"

#include <QDateTime>
#include <QVariantMap>

namespace OrderRows {

// The code is what the instant searches compare besides the name.
inline qint64 doctor(Database &db, const QString &name, const QString &code)
{
    return addDoctor(db, name, {{QStringLiteral("Medical_sp"), code}});
}

inline qint64 patient(Database &db, const QString &name, const QString &code)
{
    return addPatient(db, name, {{QStringLiteral("hz_sp"), code}});
}

// Takes no code, so that column stays unset.
inline qint64 laboratory(Database &db, const QString &name)
{
    return db.insertRow(QStringLiteral("Oral_ProcessUnit"), {{QStringLiteral("Unit_Name"), name}});
}

inline qint64 object(Database &db, const QString &name, const QString &code)
{
    return db.insertRow(QStringLiteral("Oral_ProcessObject"),
                        {{QStringLiteral("Process_ObjectName"), name}, {QStringLiteral("obj_sp"), code}});
}

inline qint64 shade(Database &db, const QString &name, const QString &code)
{
    return db.insertRow(QStringLiteral("Oral_Color"), {{QStringLiteral("Color_Name"), name}, {QStringLiteral("Color_Sp"), code}});
}

// An order; values not given stay empty.
inline qint64 order(Database &db, const QVariantMap &values)
{
    return addOrder(db, values);
}

// Returns the values without inserting them, so a caller can add ids first. For example, priced(2,
// 150, 400) describes an order that costs 300 and brings in 800.
inline QVariantMap priced(int count, double price, double patientPrice, const QDate &date = QDate(2024, 3, 1))
{
    return {{QStringLiteral("Process_Count"), count},
            {QStringLiteral("Process_Price"), price},
            {QStringLiteral("Process_PatientPrice"), patientPrice},
            {QStringLiteral("Process_Date"), date}};
}

} // namespace OrderRows
