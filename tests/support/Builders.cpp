/*
 * Each builder packs its arguments into one column map and hands it to Database::insertRow, whose
 * result goes back to the caller as the ID.
 */
#include "support/Builders.h"

#include "data/Database.h"

namespace {

qint64 addNamed(Database &db, const QString &table, const QString &nameColumn, const QString &name, QVariantMap row)
{
    // insert() replaces an existing key, so the name argument wins over a name column given in
    // more.
    row.insert(nameColumn, name);
    return db.insertRow(table, row);
}

} // namespace

qint64 addPatient(Database &db, const QString &name, const QVariantMap &more)
{
    return addNamed(db, QStringLiteral("Oral_Patient"), QStringLiteral("hz_Name"), name, more);
}

qint64 addDoctor(Database &db, const QString &name, const QVariantMap &more)
{
    return addNamed(db, QStringLiteral("Oral_Medical"), QStringLiteral("Medical_Name"), name, more);
}

qint64 addBill(Database &db, const QString &number, qint64 patient, const QVariantMap &more)
{
    QVariantMap row = more;
    // Set after copying more, so the patient argument wins here too.
    row.insert(QStringLiteral("Patient_id"), patient);
    return addNamed(db, QStringLiteral("Oral_ChargeMain"), QStringLiteral("Charge_dh"), number, row);
}

qint64 addOrder(Database &db, const QVariantMap &values)
{
    return db.insertRow(QStringLiteral("Oral_Process"), values);
}
