#pragma once

#include "common/Money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

class Clock;
class Database;
class Dialect;
struct LoginContext;

// A statement with its bound values, for the query windows' RecordSets.
struct ChargeStatement {
    QString sql;
    QVariantList values;
};

// What the charge query windows ask for. Empty texts and a missing range ask
// for nothing; every given condition must hold.
struct ChargeFilter {
    // Whole days: from 00:00 of the first up to, not including, 00:00 of the
    // day after the last.
    std::optional<QPair<QDate, QDate>> range;
    QString patientName;      // contained in hz_Name
    QString patientInitials;  // contained in hz_SP
    QString doctor;           // contained in Medical_sp or Medical_Name
    qint64 doctorId = 0;      // Patient_Handing, 0: any doctor
    bool arrearsOnly = false; // bills owing something (Charge_YH - Charge_Sskx > 0)

    static ChargeFilter days(const QDate &from, const QDate &to)
    {
        ChargeFilter f;
        f.range = qMakePair(from, to);
        return f;
    }
    // The month of the doctor quick list.
    static QPair<QDate, QDate> month(int year, int month)
    {
        const QDate first(year, month, 1);
        return qMakePair(first, first.addMonths(1).addDays(-1));
    }
};

// The header of a stored bill as the correction panel edits it.
struct BillCorrection {
    qint64 id = 0;
    QVariant version;                      // RowVersion when read
    std::optional<Money::Fen> receivable;  // Charge_Yskx
    std::optional<Money::Fen> reduced;     // Charge_YH
    std::optional<Money::Fen> paid;        // Charge_Sskx
    std::optional<int> rate;               // Charge_zk in hundredths
    QString memo;                          // Charge_Memo

    // A discount typed into 折扣: the three amounts are each multiplied by it,
    // again on every value entered (0.8 and then 0.9 leave 0.72 of them).
    void applyRate(int rateHundredths);
    Money::Fen owed() const { return reduced.value_or(0) - paid.value_or(0); }
};

// One row of a patient's running statement.
struct StatementRow {
    QString patient;           // 患者姓名
    QString number;            // 病历号 (the bill number)
    QString kind;              // 收费类型
    std::optional<Money::Fen> opening;  // 期初应付 (first row only)
    std::optional<Money::Fen> added;    // 本期增加付款
    std::optional<Money::Fen> paid;     // 本期已付
    Money::Fen closing = 0;             // 期末应付
    QDateTime date;
};

// The statements of the charge queries and the corrections they make. Every
// value is bound; every change that writes more than one row is one transaction.
namespace ChargeQueries {

// Bill lines (one row per Oral_Charge line whose bill, doctor, patient and item
// exist): ID, Charge_dh, Patient_Name, Item_Name, Charge_Price, Charge_Count,
// Charge_Unit, Amount (price × quantity, empty on simple bills), Charge_Memo,
// CREATEDATE (the line's), Doctor_Name, hz_Source, Charge_YH, Owed, Bill_Version
// (the header's RowVersion); by bill number.
ChargeStatement lines(const Dialect &d, const ChargeFilter &f);
// Bill headers: every column of Oral_ChargeMain plus Patient_Name, Doctor_Name
// and Owed; by date, then as stored.
ChargeStatement bills(const Dialect &d, const ChargeFilter &f);
// The lines of one bill: ID, Charge_dh, Item_Name, Charge_Price, Charge_Count,
// Amount, Charge_Memo.
ChargeStatement billLines(const QString &number);
// A patient's bills in date and time order, within the range when one is given.
ChargeStatement patientBills(qint64 patientId, std::optional<QPair<QDate, QDate>> range = {});

// "2024-03": the group a date falls in when grouped by month.
QString yearMonth(const QDateTime &at);
// The years the quick lists offer: from the first to the last year with bill
// lines, and the current year. Throws DbError.
QStringList lineYears(Database &db, const QDate &today);

struct Deleted {
    int headers = 0;
    int lines = 0;
    int deductions = 0;
};
// Deletes a whole bill: its header, its lines and what it took from the
// patient's advance balance, in one transaction, taking the patient first as a
// bill's save does. Only while the header still has `version` (its RowVersion
// when listed): a bill another workstation corrected or deleted since throws
// LostEditError. Throws DbError; nothing is deleted then.
Deleted deleteBill(Database &db, const QString &number, const QVariant &version);
// What a refused delete did not do, after the lost-edit message.
inline const QString kNotDeleted = QStringLiteral("这次没有删除,请重新查询后再决定是否删除。");

// Reads a stored header for the correction panel; nullopt when it is gone. Throws DbError.
std::optional<BillCorrection> readCorrection(Database &db, qint64 id);
// Stores a corrected header when nobody changed it since it was read; false
// when it was changed or deleted meanwhile (nothing is written then). A payment
// the bill's advance deduction would no longer match is refused
// (BillStore::checkPaymentChange). Throws DbError (BillRefused for a refusal).
bool saveCorrection(Database &db, const LoginContext &login, const Clock &clock, BillCorrection &c);

// The running statement of a patient over whole days from `from` to `to`: the
// arrears before the range, then one row per bill with what it added, what was
// paid and what is owed after it. Throws DbError.
QList<StatementRow> statement(Database &db, qint64 patientId, const QString &patientName, const QDate &from,
                              const QDate &to);

// Sums per label for the statistics charts, most first (then by label); with
// maxBars > 0 the labels beyond maxBars - 1 are summed as "其他".
QList<QPair<QString, Money::Fen>> sumByLabel(const QStringList &labels, const QList<Money::Fen> &amounts,
                                             int maxBars = 0);

} // namespace ChargeQueries
