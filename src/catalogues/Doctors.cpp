/*
 * Reads the doctor list or a single name from Oral_Medical, caching nothing.
 */
#include "catalogues/Doctors.h"

#include "data/Database.h"

#include <QSqlQuery>

namespace Doctors {

QList<Doctor> all(Database &db)
{
    QList<Doctor> list;
    QSqlQuery q = db.query(kListSql);
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return list;
}

QString nameOf(Database &db, const QVariant &id)
{
    // Returns before querying, since in SQL a comparison with NULL matches no row.
    if (id.isNull())
        return {};
    return db.scalar(QStringLiteral("SELECT Medical_Name FROM Oral_Medical WHERE ID = ?"), {id}).toString();
}

} // namespace Doctors
