#pragma once

#include <QString>
#include <QStringList>

class Database;

// Who refers to whom, for deleting. The store has no foreign keys (several of
// the references are by number or by bill number, and old data holds orphans),
// so the program keeps its rows whole itself, in one place:
// - a row others still name is refused, with what names it: a patient with
//   money history (bills, advance movements) or processing orders, a doctor,
//   laboratory, processing object, shade or charge item in use;
// - a row whose dependants mean nothing without it (a patient's pictures,
//   revisits with their pictures, appointments; a revisit's pictures) is
//   deleted together with them, in one transaction.
// Every window deletes through RecordSet::deleteCurrent, which asks here.
class DeleteGuard {
public:
    // Why the row must stay, e.g. "该患者已有收费记录 3 条、预付款记录 1 条,不能删除!",
    // or empty when it may go. Throws DbError.
    static QString refusal(Database &db, const QString &table, qint64 id);

    // What goes with the row, e.g. "同时删除该患者的图片 2 张、预约记录 1 条。",
    // or empty when nothing does. Throws DbError.
    static QString dependantsNote(Database &db, const QString &table, qint64 id);

    // Deletes the row and its dependants in one transaction; returns the rows
    // deleted (0 when the row was gone already). Checks the refusal again inside
    // the transaction. Throws DbError (with the refusal's text when the row has
    // become used meanwhile); nothing is deleted then.
    static int deleteRow(Database &db, const QString &table, qint64 id);
};
