#pragma once

#include <QString>
#include <QVariantMap>

class Database;

// The rows tests of every folder stand on, written straight to the store (no
// window, no rule): each takes the columns its test cares about; a column not
// given stays empty.

// A patient (Oral_Patient) named name; its ID.
qint64 addPatient(Database &db, const QString &name, const QVariantMap &more = {});
// A doctor (Oral_Medical) named name; its ID.
qint64 addDoctor(Database &db, const QString &name, const QVariantMap &more = {});
// A bill header (Oral_ChargeMain) numbered number, of a patient; its ID.
qint64 addBill(Database &db, const QString &number, qint64 patient, const QVariantMap &more = {});
// A processing order (Oral_Process); its ID.
qint64 addOrder(Database &db, const QVariantMap &values);
