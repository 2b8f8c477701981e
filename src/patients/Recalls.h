#pragma once

#include "framework/ListStatement.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class Database;
struct LoginContext;

// Recalls (复诊提醒): a patient given an interval in months (hz_RecallMonths) is
// due back that many months after he was last seen, at a visit (fuZheng) or a
// bill (Oral_ChargeMain), or after his first visit when neither is stored. The
// store keeps both days current itself (hz_LastSeen, hz_RecallDue), so a visit
// or bill stored by any window moves it at once; the calls made for it are
// kept in Oral_RecallCall.
class Recalls {
public:
    static inline const QString kTable = QStringLiteral("Oral_RecallCall");
    // The outcomes a call may have, in the order they are offered.
    static const QStringList &results();
    static inline const QString kNoResult = QStringLiteral("请选择回访结果!");
    static inline const QString kMemoTooLong = QStringLiteral("回访备注不能超过200个字!");

    // Every patient with an interval (optionally of one doctor), with his
    // last-seen day (Last_Seen), due day (Recall_Due) and last call (Call_Date,
    // Call_Result, Call_Memo).
    static ListStatement listStatement(std::optional<qint64> doctor = {});
    // The same rows of those due within [from, to] (with overdue, before from
    // as well), earliest due first.
    static ListStatement dueStatement(const QDate &from, const QDate &to, bool overdue, std::optional<qint64> doctor = {});

    // A patient's next recall; invalid when he has no interval. Throws DbError.
    static QDate nextRecall(Database &db, qint64 patientId);

    // Keeps a call's outcome; returns the refusal's text (nothing stored) or
    // empty. Throws DbError when the store refuses.
    static QString recordCall(Database &db, const LoginContext &login, qint64 patientId, const QDateTime &at,
                              const QString &result, const QString &memo);
};
