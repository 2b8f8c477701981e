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
    // deleted (0 when the row was gone already). The transaction first takes the
    // row (Database::lockRow) and then checks the refusal again: a bill being
    // saved for a patient ends before the patient's uses are counted, and no bill
    // is stored for him while he is being deleted (BillStore::save takes him too).
    // Throws DbError (with the refusal's text when the row has become used
    // meanwhile); nothing is deleted then.
    static int deleteRow(Database &db, const QString &table, qint64 id);

    // Rows naming a patient who no longer exists: bills, bill lines and advance
    // movements stored before bills and deletes took the patient first (a delete
    // on one workstation while another saved a bill). The queries that join the
    // patient do not show them. Empty when there are none, otherwise e.g.
    // "收费单 2 张、预付款记录 1 条所属的患者已不存在(患者编号 17、23)". Throws DbError.
    static QString orphans(Database &db);
};
