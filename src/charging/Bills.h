#pragma once

#include "common/LoginContext.h"
#include "common/Money.h"
#include "data/Database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Clock;

// A change of a stored bill that the bill rules refuse; its message is for the
// user. Nothing was written.
class BillRefused : public DbError {
public:
    using DbError::DbError;
};

// One line of a bill (Oral_Charge).
struct BillLine {
    qint64 itemId = 0;
    Money::Fen price = 0;          // the amount typed (simple bill) or the unit price (itemised bill)
    std::optional<int> count;      // empty on simple bills
    QString memo;
    Money::Fen amount() const { return count ? price * *count : price; }
};

// A bill: one Oral_ChargeMain header and its Oral_Charge lines, joined by the
// bill number. Amounts never given stay empty (NULL) and count as 0 in sums.
struct Bill {
    static inline const QString kDeductAdvance = QStringLiteral("扣减预付款");

    qint64 id = 0;                 // header ID once stored
    qint64 version = 0;            // the header's RowVersion as this bill last stored or read it
    QString number;                // Charge_dh
    QDateTime started;             // the moment the number was made from
    qint64 patientId = 0;
    qint64 doctorId = 0;           // Patient_Handing; 0 stores nothing
    std::optional<Money::Fen> receivable;  // Charge_Yskx
    std::optional<int> rate;               // Charge_zk in hundredths
    std::optional<Money::Fen> reduced;     // Charge_YH
    std::optional<Money::Fen> paid;        // Charge_Sskx
    QString method;                // Charge_Fkfs
    QString memo;                  // Charge_Memo
    QString systemMemo;            // Memo_bz
    QDate date;                    // CREATEDATE
    QList<BillLine> lines;
    bool lineAudit = true;         // lines carry COMPANYID and CREATEMAN (every line carries the bill's date)

    bool isStored() const { return id > 0; }
    Money::Fen linesTotal() const;
};

// Bills and the arithmetic every charging window shares. Every statement binds
// its values; every save that writes more than one row is one transaction.
class BillStore {
public:
    static inline const QString kLinesFixed = QStringLiteral("该单据已经保存,收费明细不能再增加、修改或删除!");
    static inline const QString kAdvancePaidFixed =
        QStringLiteral("该单据已从预付款中扣款,实收金额和支付方式不能再修改!");
    static inline const QString kNoLateDeduction = QStringLiteral("已保存的单据不能再改为扣减预付款!");
    // The advance deduction a bill made: the row naming the bill (Yfk_ysdj, then
    // Hz_ID bound) with an expense and no payment in; a recharge whose typed
    // document happens to match is not one.
    static inline const QString kDeductionOf =
        QStringLiteral("Yfk_ysdj = ? AND Hz_ID = ? AND Yfk_zc IS NOT NULL AND Yfk_je IS NULL");

    BillStore(Database &db, const LoginContext &login, const Clock &clock);

    // The digits of year, month, day, hour, minute, second and millisecond
    // without padding or separators: 9:05:07.008 on 3 January 2011 is "2011139578".
    static QString numberAt(const QDateTime &at);
    // Arrears: the sum of Charge_YH less the sum of Charge_Sskx over the
    // patient's bills; amounts never written count as 0. Throws DbError.
    static Money::Fen arrears(Database &db, qint64 patientId);
    // Advance balance: the sum of Yfk_je less the sum of Yfk_zc. Throws DbError.
    static Money::Fen advanceBalance(Database &db, qint64 patientId);
    // Whether a header with that number is stored. Throws DbError.
    static bool numberTaken(Database &db, const QString &number);

    // A new bill for the patient: its number from now, today's date.
    Bill start(qint64 patientId) const;

    // A bill or an advance movement for a patient deleted meanwhile (by another
    // workstation) is refused with this.
    static inline const QString kPatientGone =
        QStringLiteral("该患者已被删除(可能是其他工作站删除的),这次的数据没有保存。请重新选择患者!");

    // Refuses (BillRefused) a change of a stored bill's payment that its advance
    // deduction would no longer match: the payment or method of a bill that took
    // money from the advance balance (kAdvancePaidFixed), or a stored bill turned
    // into one paid from it (kNoLateDeduction), since a deduction is made only as
    // a bill is first stored. A payment and its deduction change together or not
    // at all; a bill is corrected by deleting it whole and charging again.
    // method: nullptr when the change leaves it alone. Throws DbError.
    static void checkPaymentChange(Database &db, qint64 billId, const std::optional<Money::Fen> &paid,
                                   const QString *method);

    // Stores a new bill: header, lines and, when it is paid by "扣减预付款",
    // the deduction from the advance balance (the payment, or the balance when
    // that is smaller), all in one transaction. The transaction first takes the
    // patient (Database::lockRow): deductions, refunds and deletes of one patient
    // run one after the other, so the balance read is the one written against,
    // and a patient deleted meanwhile refuses the bill (kPatientGone). A number
    // already stored (another workstation, or two moments with the same digits)
    // moves on to the next millisecond's number. Returns the amount deducted. A
    // bill already stored only has its header updated (updateHeader): its lines
    // and its deduction are never written twice, and lines that differ from the
    // stored ones are refused (kLinesFixed), as is a payment change
    // checkPaymentChange refuses. Throws DbError (BillRefused for a refusal);
    // nothing is stored then.
    Money::Fen save(Bill &bill);
    // Writes the header of a stored bill (an edit: MODIFYMAN, MODIFYDATE,
    // MODIFYTIME); the lines and any deduction stay as they are. Only while the
    // header still has bill.version: a header another workstation changed or
    // deleted since throws LostEditError (nothing is written), as RecordSet does.
    void updateHeader(Bill &bill);

private:
    Database &m_db;
    LoginContext m_login;
    const Clock &m_clock;
};

// Movements of a patient's advance account (Oral_Ysk): recharges, refunds and
// the deductions the bills make.
class AdvanceAccount {
public:
    AdvanceAccount(Database &db, const Clock &clock) : m_db(db), m_clock(clock) {}

    // Recharges and refunds take the patient as a bill's deduction does (BillStore::save)
    // and throw DbError with BillStore::kPatientGone when the patient was deleted.
    // A recharge of amount (as typed; a negative amount stands as typed). Returns the row ID.
    qint64 recharge(qint64 patientId, Money::Fen amount, const QString &method, const QString &document,
                    const QString &memo);
    // A refund: stored as a negative Yfk_je (an amount typed negative stays as it
    // is). Refused (nullopt, nothing stored) when it exceeds the balance; the
    // balance is read in the same transaction. Returns the row ID.
    std::optional<qint64> refund(qint64 patientId, Money::Fen amount, const QString &memo);
    void remove(qint64 rowId);

private:
    Database &m_db;
    const Clock &m_clock;
};
