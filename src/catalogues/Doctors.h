#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Database;

// The clinic's doctors as pickers and lookups show them.
struct Doctor {
    qint64 id = 0;
    QString name;
    QString title;
};

namespace Doctors {

// The statement all() reads, for a grid over a RecordSet (ID, Medical_Name, Medical_Title).
inline const QString kListSql = QStringLiteral("SELECT ID, Medical_Name, Medical_Title FROM Oral_Medical ORDER BY ID");

// Every doctor, in table order (the order the drop-downs show). Throws DbError.
QList<Doctor> all(Database &db);

// One doctor's name; empty for a null or unknown ID. Throws DbError.
QString nameOf(Database &db, const QVariant &id);

} // namespace Doctors
