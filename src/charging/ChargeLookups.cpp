/*
 * Runs read-only queries and copies the rows into plain values, so a caller gets structs and
 * datasets to keep. The receipt lookup reads the header and the lines separately by the same bill
 * number, then adds the columns a receipt prints.
 */
#include "charging/ChargeLookups.h"

#include "data/Database.h"

#include <QSqlQuery>

namespace ChargeLookups {

ChargePatient patient(Database &db, qint64 id)
{
    ChargePatient p;
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, hz_Name, hz_Member FROM Oral_Patient WHERE ID=?"), {id});
    if (q.next()) {
        p.id = q.value(0).toLongLong();
        p.name = q.value(1).toString();
        p.member = q.value(2).toString();
    }
    return p;
}

QList<ChargeItem> items(Database &db)
{
    QList<ChargeItem> out;
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, Charge_Name FROM Oral_ChargeItem ORDER BY ID"));
    while (q.next())
        out << ChargeItem{q.value(0).toLongLong(), q.value(1).toString()};
    return out;
}

ReceiptRows receipt(Database &db, const QString &billNumber, const QString &lineName, Money::Fen owed)
{
    ReceiptRows r;
    // The LEFT JOINs keep the header row even when its patient or doctor row is gone; pname or
    // dname is then null.
    QSqlQuery h = db.query(
        QStringLiteral("SELECT m.*, p.hz_Name AS pname, d.Medical_Name AS dname FROM Oral_ChargeMain m "
                       "LEFT JOIN Oral_Patient p ON p.ID=m.Patient_id LEFT JOIN Oral_Medical d ON d.ID=m.Patient_Handing "
                       "WHERE m.Charge_dh=?"),
        {billNumber});
    r.header = ReportDataset::fromQuery(h);
    // A number with no stored bill leaves no row 0 to fill, so the header stays empty and paid
    // keeps its 0.
    if (!r.header.isEmpty()) {
        r.header.setValue(0, QStringLiteral("患者"), r.header.value(0, QStringLiteral("pname")));
        r.header.setValue(0, QStringLiteral("经手人"), r.header.value(0, QStringLiteral("dname")));
        r.header.setValue(0, QStringLiteral("欠款"), Money::toDouble(owed));
        r.paid = Money::fromStore(r.header.value(0, QStringLiteral("Charge_Sskx")));
    }
    QSqlQuery l = db.query(QStringLiteral("SELECT c.*, i.Charge_Name AS iname FROM Oral_Charge c "
                                          "LEFT JOIN Oral_ChargeItem i ON i.ID=c.Charge_ID WHERE c.Charge_dh=? ORDER BY c.ID"),
                           {billNumber});
    r.lines = ReportDataset::fromQuery(l);
    // Copies iname under the caller's column name, so one query serves templates that name this
    // column differently.
    for (int i = 0; i < r.lines.rowCount(); ++i)
        r.lines.setValue(i, lineName, r.lines.value(i, QStringLiteral("iname")));
    return r;
}

} // namespace ChargeLookups
