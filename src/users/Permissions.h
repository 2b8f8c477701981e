#pragma once

#include "access/Rights.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

class Database;

// Granting rights: the rows of USERAUTHORITY, one per subject (a user id or a
// group's pseudo id) and program. Every command that writes several rows runs
// in one transaction: all programs or none. At most one row exists per subject
// and program; a command updates it, or inserts it when there is none.
namespace Permissions {

// The column of USERAUTHORITY that holds a right.
QString column(Rights::Element r);


// IDs of every program, in ID order.
QList<qint64> allPrograms(Database &db);
// IDs of the programs of a program group, in ID order.
QList<qint64> programsOfGroup(Database &db, qint64 groupId);

// The statement and values of the rights rows of a subject, all of them or only
// for the given programs (an empty list gives no row: a program group without
// programs shows nothing).
struct RowsQuery {
    QString sql;
    QVariantList values;
};
RowsQuery rowsOf(qint64 subject, const std::optional<QList<qint64>> &programs = std::nullopt);

bool hasRow(Database &db, qint64 subject, qint64 programId);
// The five rights of a subject on a program; all false when there is no row.
Rights::Five rightsOf(Database &db, qint64 subject, qint64 programId);

// Stores the five rights on the subject's existing row for a program; false
// when there is no row (none is made: a row needs the one-time grant first).
bool setFive(Database &db, qint64 subject, qint64 programId, const Rights::Five &f);

// 为该组/用户生成【所有是】/【所有否】权限: all five rights of every program.
void grantAll(Database &db, qint64 subject, bool value, qint64 companyId);
// 为该组/用户生成所有【查看是】... : one right of every program; rows made here
// get the store's defaults (no) for the other rights.
void grantRight(Database &db, qint64 subject, Rights::Element right, bool value, qint64 companyId);

// 继承上级组权限: copies, per program the group has a row for, exactly its five
// rights onto the user; the user's other programs stay as they are. Returns the
// number of programs copied. The group must have a pseudo id.
int inherit(Database &db, qint64 userId, qint64 groupPseudoId);

// The batch buttons of 权限设置: when the user has a row for currentProgram,
// sets one right on every program of programs he has a row for (no row is
// made) and returns true; otherwise changes nothing and returns false.
bool setRightWhereRows(Database &db, qint64 userId, qint64 currentProgram, const QList<qint64> &programs, Rights::Element right,
                       bool value);

// 一次性赋权: every right, BROWSEALL and EDITALL included, on every program of
// programs, making the rows that are missing.
void grantOnce(Database &db, qint64 userId, const QList<qint64> &programs, bool value, qint64 companyId);

// Y/N answer of the batch input box: "Y" in any case is yes, anything else no;
// none when cancelled or empty.
std::optional<bool> parseYesNo(const std::optional<QString> &answer);

} // namespace Permissions
