/*
 * Reads and writes the rights rows of USERAUTHORITY, keyed by subject and program. Commands that
 * may create rows go through upsert, which tries an UPDATE first and inserts when no row was hit;
 * setFive and setRightWhereRows only update. Commands over several programs open a transaction
 * before the first write and commit after the last, so a DbError on the way stores none of it.
 * Value lists are matched to columns by position, which makes the order of kFive binding.
 */
#include "users/Permissions.h"
#include "data/Database.h"

#include <QSqlQuery>

namespace Permissions {

// Column names go into the SQL text as they are, because a name cannot be bound as a value. A
// right without a case gives an empty string and so no usable statement.
QString column(Rights::Element r)
{
    switch (r) {
    case Rights::Run: return QStringLiteral("RUN");
    case Rights::Append: return QStringLiteral("APPEND");
    case Rights::Edit: return QStringLiteral("EDITQX");
    case Rights::Delete: return QStringLiteral("DEL");
    case Rights::Print: return QStringLiteral("REPORT");
    case Rights::BrowseAll: return QStringLiteral("BROWSEALL");
    case Rights::EditAll: return QStringLiteral("EDITALL");
    }
    return {};
}

namespace {

QList<qint64> ids(Database &db, const QString &sql, const QVariantList &values = {})
{
    QList<qint64> out;
    QSqlQuery q = db.query(sql, values);
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

// Sets columns of the subject's row for a program, inserting the row when it is missing.
void upsert(Database &db, qint64 subject, qint64 programId, const QStringList &columns, const QVariantList &values,
            qint64 companyId)
{
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    QVariantList updateValues = values;
    // The row's keys come last because their marks follow the SET list.
    updateValues << subject << programId;
    if (db.exec(QStringLiteral("UPDATE USERAUTHORITY SET ") + sets.join(QStringLiteral(", "))
                    + QStringLiteral(" WHERE USERID = ? AND PROGRAMID = ?"),
                updateValues)
        > 0)
        return;
    QStringList marks;
    // Three more marks than columns, for user, program and company: five rights need eight.
    for (int i = 0; i < columns.size() + 3; ++i)
        marks << QStringLiteral("?");
    // companyId matters only here; a row that was updated keeps the company it had.
    QVariantList insertValues{subject, programId, companyId};
    insertValues << values;
    db.exec(QStringLiteral("INSERT INTO USERAUTHORITY (USERID, PROGRAMID, COMPANYID, ") + columns.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')',
            insertValues);
}

// Same order as the SELECT in inherit, whose values are bound to these columns by position.
const QStringList kFive = {column(Rights::Run), column(Rights::Append), column(Rights::Edit), column(Rights::Delete),
                           column(Rights::Print)};

} // namespace

QList<qint64> allPrograms(Database &db)
{
    return ids(db, QStringLiteral("SELECT ID FROM PROGRAM ORDER BY ID"));
}

QList<qint64> programsOfGroup(Database &db, qint64 groupId)
{
    return ids(db, QStringLiteral("SELECT ID FROM PROGRAM WHERE pro_uid = ? ORDER BY ID"), {groupId});
}

RowsQuery rowsOf(qint64 subject, const std::optional<QList<qint64>> &programs)
{
    RowsQuery q{QStringLiteral("SELECT * FROM USERAUTHORITY WHERE USERID = ?"), {subject}};
    if (programs) {
        if (programs->isEmpty()) {
            // IN () with nothing inside is not standard SQL, so a condition that is never true
            // gives the empty result.
            q.sql += QStringLiteral(" AND 1 = 0");
        } else {
            QStringList marks;
            for (qint64 p : *programs) {
                marks << QStringLiteral("?");
                q.values << p;
            }
            // Programs 3 and 7 give IN (?, ?) with the values subject, 3, 7.
            q.sql += QStringLiteral(" AND PROGRAMID IN (") + marks.join(QStringLiteral(", ")) + u')';
        }
    }
    q.sql += QStringLiteral(" ORDER BY PROGRAMID");
    return q;
}

bool hasRow(Database &db, qint64 subject, qint64 programId)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM USERAUTHORITY WHERE USERID = ? AND PROGRAMID = ?"),
                     {subject, programId})
               .toLongLong()
        > 0;
}

Rights::Five rightsOf(Database &db, qint64 subject, qint64 programId)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT RUN, APPEND, EDITQX, DEL, REPORT FROM USERAUTHORITY "
                                          "WHERE USERID = ? AND PROGRAMID = ? ORDER BY ID"),
                           {subject, programId});
    Rights::Five f;
    // Values fill Five in the order run, append, edit, del, print. A NULL column reads as false,
    // the same as a missing row.
    if (q.next())
        f = {q.value(0).toBool(), q.value(1).toBool(), q.value(2).toBool(), q.value(3).toBool(), q.value(4).toBool()};
    return f;
}

bool setFive(Database &db, qint64 subject, qint64 programId, const Rights::Five &f)
{
    return db.exec(QStringLiteral("UPDATE USERAUTHORITY SET RUN = ?, APPEND = ?, EDITQX = ?, DEL = ?, REPORT = ? "
                                  "WHERE USERID = ? AND PROGRAMID = ?"),
                   {f.run, f.append, f.edit, f.del, f.print, subject, programId})
        > 0;
}

void grantAll(Database &db, qint64 subject, bool value, qint64 companyId)
{
    Database::Transaction tx(db);
    // Must stay as long as kFive, since each column takes the value at its place.
    const QVariantList values(5, value);
    for (qint64 p : allPrograms(db))
        upsert(db, subject, p, kFive, values, companyId);
    tx.commit();
}

void grantRight(Database &db, qint64 subject, Rights::Element right, bool value, qint64 companyId)
{
    Database::Transaction tx(db);
    // Only this column is named, so an existing row keeps its other rights.
    for (qint64 p : allPrograms(db))
        upsert(db, subject, p, {column(right)}, {value}, companyId);
    tx.commit();
}

int inherit(Database &db, qint64 userId, qint64 groupPseudoId)
{
    struct Row {
        qint64 program, company;
        QVariantList five;
    };
    Database::Transaction tx(db);
    // Rows are read into memory and the query goes out of scope before writing to the same table
    // starts.
    QList<Row> rows;
    {
        QSqlQuery q = db.query(QStringLiteral("SELECT PROGRAMID, COMPANYID, RUN, APPEND, EDITQX, DEL, REPORT "
                                              "FROM USERAUTHORITY WHERE USERID = ? ORDER BY PROGRAMID"),
                               {groupPseudoId});
        while (q.next()) {
            Row r{q.value(0).toLongLong(), q.value(1).toLongLong(), {}};
            // Columns 2 to 6 are the five rights; 0 and 1 are program and company.
            for (int i = 2; i < 7; ++i)
                r.five << q.value(i).toBool(); // an empty right of the group is a no
            rows << r;
        }
    }
    for (const Row &r : rows)
        upsert(db, userId, r.program, kFive, r.five, r.company);
    tx.commit();
    return int(rows.size());
}

bool setRightWhereRows(Database &db, qint64 userId, qint64 currentProgram, const QList<qint64> &programs, Rights::Element right,
                       bool value)
{
    if (!hasRow(db, userId, currentProgram))
        return false;
    Database::Transaction tx(db);
    // Programs without a row match nothing and are passed over; true is still returned.
    for (qint64 p : programs)
        db.exec(QStringLiteral("UPDATE USERAUTHORITY SET ") + column(right) + QStringLiteral(" = ? WHERE USERID = ? AND PROGRAMID = ?"),
                {value, userId, p});
    tx.commit();
    return true;
}

void grantOnce(Database &db, qint64 userId, const QList<qint64> &programs, bool value, qint64 companyId)
{
    QStringList columns = kFive;
    // Seven columns now, matching the seven values below.
    columns << QStringLiteral("BROWSEALL") << QStringLiteral("EDITALL");
    const QVariantList values(7, value);
    Database::Transaction tx(db);
    for (qint64 p : programs)
        upsert(db, userId, p, columns, values, companyId);
    tx.commit();
}

std::optional<bool> parseYesNo(const std::optional<QString> &answer)
{
    if (!answer || answer->isEmpty())
        return std::nullopt;
    // "y" gives true, "n" and "yes" both give false.
    return answer->compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0;
}

} // namespace Permissions
