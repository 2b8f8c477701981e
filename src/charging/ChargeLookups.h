#pragma once

#include "common/Money.h"
#include "framework/ReportDataset.h"

#include <QList>
#include <QString>

class Database;

// The patient a bill window shows in its band.
struct ChargePatient {
    qint64 id = 0;
    QString name;
    QString member;
};

// A charge item as the simple bill window lists it.
struct ChargeItem {
    qint64 id = 0;
    QString name;
};

// The rows a receipt prints: the bill header (with 患者, 经手人 and 欠款 added)
// and its lines (with the item name under lineName).
struct ReceiptRows {
    ReportDataset header;
    ReportDataset lines;
    Money::Fen paid = 0; // Charge_Sskx, 0 when the bill is not stored
};

// What the charging windows read besides the bill itself. Every function throws DbError.
namespace ChargeLookups {

// The patient's name and member level; id 0 and an empty name when there is no such patient.
ChargePatient patient(Database &db, qint64 id);
// Every charge item, in table order.
QList<ChargeItem> items(Database &db);
// The stored bill with that number; owed is the 欠款 printed.
ReceiptRows receipt(Database &db, const QString &billNumber, const QString &lineName, Money::Fen owed);

} // namespace ChargeLookups
