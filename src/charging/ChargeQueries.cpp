#include "charging/ChargeQueries.h"

#include "charging/Bills.h"
#include "common/Clock.h"
#include "common/LoginContext.h"
#include "data/Database.h"
#include "data/Dialect.h"

#include <QCollator>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

const QString kLinesSelect = QStringLiteral(
    "SELECT c.ID, c.Charge_dh, h.hz_Name AS Patient_Name, x.Charge_Name AS Item_Name, c.Charge_Price, c.Charge_Count, "
    "x.Charge_Unit, c.Charge_Price*c.Charge_Count AS Amount, c.Charge_Memo, c.CREATEDATE, y.Medical_Name AS Doctor_Name, "
    "h.hz_Source, m.Charge_YH, COALESCE(m.Charge_YH,0)-COALESCE(m.Charge_Sskx,0) AS Owed, m.RowVersion AS Bill_Version "
    "FROM Oral_Charge c JOIN Oral_ChargeMain m ON m.Charge_dh=c.Charge_dh "
    "JOIN Oral_Medical y ON y.ID=m.Patient_Handing JOIN Oral_Patient h ON h.ID=m.Patient_id "
    "JOIN Oral_ChargeItem x ON x.ID=c.Charge_ID");

// From about two months on a range of lines is read in the list's order (see lines()).
constexpr qint64 kLongRangeDays = 62;

const QString kBillsSelect = QStringLiteral(
    "SELECT m.*, h.hz_Name AS Patient_Name, y.Medical_Name AS Doctor_Name, "
    "COALESCE(m.Charge_YH,0)-COALESCE(m.Charge_Sskx,0) AS Owed "
    "FROM Oral_ChargeMain m LEFT JOIN Oral_Patient h ON h.ID=m.Patient_id "
    "LEFT JOIN Oral_Medical y ON y.ID=m.Patient_Handing");

// The conditions of a filter over the aliases both selects use: m (header),
// h (patient), y (doctor); dated is the column the range applies to.
ChargeStatement where(const Dialect &d, const ChargeFilter &f, const QString &dated)
{
    QStringList parts;
    QVariantList values;
    if (f.range) {
        parts << dated + QStringLiteral(" >= ? AND ") + dated + QStringLiteral(" < ?");
        values << f.range->first << f.range->second.addDays(1);
    }
    if (!f.patientName.isEmpty()) {
        parts << d.like(QStringLiteral("h.hz_Name"), QStringLiteral("?"));
        values << Dialect::containsPattern(f.patientName);
    }
    if (!f.patientInitials.isEmpty()) {
        parts << d.like(QStringLiteral("h.hz_SP"), QStringLiteral("?"));
        values << Dialect::containsPattern(f.patientInitials);
    }
    if (!f.doctor.isEmpty()) {
        parts << u'(' + d.like(QStringLiteral("y.Medical_sp"), QStringLiteral("?")) + QStringLiteral(" OR ")
                     + d.like(QStringLiteral("y.Medical_Name"), QStringLiteral("?")) + u')';
        values << Dialect::containsPattern(f.doctor) << Dialect::containsPattern(f.doctor);
    }
    if (f.doctorId > 0) {
        parts << QStringLiteral("m.Patient_Handing = ?");
        values << f.doctorId;
    }
    if (f.arrearsOnly)
        parts << QStringLiteral("COALESCE(m.Charge_YH,0)-COALESCE(m.Charge_Sskx,0) > 0");
    return {parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND ")), values};
}

QDateTime storedDateTime(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(v.toString(), Qt::ISODate);
    return t;
}

std::optional<Money::Fen> storedAmount(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return Money::fromStore(v);
}

} // namespace

void BillCorrection::applyRate(int rateHundredths)
{
    for (std::optional<Money::Fen> *a : {&receivable, &paid, &reduced})
        if (*a)
            **a = Money::applyRate(**a, rateHundredths);
    rate = rateHundredths;
}

namespace ChargeQueries {

ChargeStatement lines(const Dialect &d, const ChargeFilter &f)
{
    // SQLite finds a date range by the date index and then sorts it whole before
    // the first row leaves: half a second and more for a year of a large store, however soon the
    // list could show its first rows. A long range is read along the bill-number
    // index instead (ix_charge_dh_created: Charge_dh, ID, the list's order, then
    // the date): rows come in order as they are found, the date checked in the
    // index as they pass. A short
    // range keeps the date index: few rows to sort, and a day is found without
    // walking every bill. "+" only keeps the column out of SQLite's index choice;
    // stored and bound dates are both text, so no comparison changes.
    // PostgreSQL chooses between the two by its own costs.
    const bool alongNumbers = !d.isPostgres() && f.range && f.range->first.daysTo(f.range->second) >= kLongRangeDays;
    ChargeStatement w = where(d, f, alongNumbers ? QStringLiteral("+c.CREATEDATE") : QStringLiteral("c.CREATEDATE"));
    return {kLinesSelect + w.sql + QStringLiteral(" ORDER BY c.Charge_dh, c.ID"), w.values};
}

ChargeStatement bills(const Dialect &d, const ChargeFilter &f)
{
    ChargeStatement w = where(d, f, QStringLiteral("m.CREATEDATE"));
    return {kBillsSelect + w.sql + QStringLiteral(" ORDER BY m.CREATEDATE, m.ID"), w.values};
}

ChargeStatement billLines(const QString &number)
{
    return {QStringLiteral("SELECT c.ID, c.Charge_dh, x.Charge_Name AS Item_Name, c.Charge_Price, c.Charge_Count, "
                           "c.Charge_Price*c.Charge_Count AS Amount, c.Charge_Memo FROM Oral_Charge c "
                           "LEFT JOIN Oral_ChargeItem x ON x.ID=c.Charge_ID WHERE c.Charge_dh = ? ORDER BY c.ID"),
            {number}};
}

ChargeStatement patientBills(qint64 patientId, std::optional<QPair<QDate, QDate>> range)
{
    ChargeStatement s{kBillsSelect + QStringLiteral(" WHERE m.Patient_id = ?"), {patientId}};
    if (range) {
        s.sql += QStringLiteral(" AND m.CREATEDATE >= ? AND m.CREATEDATE < ?");
        s.values << range->first << range->second.addDays(1);
    }
    s.sql += QStringLiteral(" ORDER BY m.CREATEDATE, m.CREATETIME, m.ID");
    return s;
}

QString yearMonth(const QDateTime &at)
{
    return at.isValid() ? at.date().toString(QStringLiteral("yyyy-MM")) : QString();
}

QStringList lineYears(Database &db, const QDate &today)
{
    // Two single-aggregate statements: each is one step along the date index.
    const QDateTime first = storedDateTime(db.scalar(QStringLiteral("SELECT MIN(CREATEDATE) FROM Oral_Charge")));
    const QDateTime last = storedDateTime(db.scalar(QStringLiteral("SELECT MAX(CREATEDATE) FROM Oral_Charge")));
    int from = today.year(), to = today.year();
    if (first.isValid())
        from = qMin(from, first.date().year());
    if (last.isValid())
        to = qMax(to, last.date().year());
    QStringList years;
    for (int y = from; y <= to; ++y)
        years << QString::number(y);
    return years;
}

Deleted deleteBill(Database &db, const QString &number, const QVariant &version)
{
    Deleted out;
    Database::Transaction tx(db);
    QSqlQuery h = db.query(QStringLiteral("SELECT ID, Patient_id FROM Oral_ChargeMain WHERE Charge_dh = ?"), {number});
    if (!h.next())
        throw LostEditError(Database::lostEditText(true, {}, {}, kNotDeleted));
    const qint64 id = h.value(0).toLongLong();
    const QVariant patient = h.value(1);
    h.finish();
    // The patient first, as a bill's save takes him: the deduction goes back
    // while none of his deductions or refunds is reading the balance.
    if (!patient.isNull())
        db.lockRow(QStringLiteral("Oral_Patient"), patient.toLongLong());
    // Only the header as it was listed: the version is compared in the DELETE itself.
    out.headers = db.exec(QStringLiteral("DELETE FROM Oral_ChargeMain WHERE ID = ? AND RowVersion = ?"), {id, version});
    if (out.headers == 0)
        throw LostEditError(db.lostEditText(QStringLiteral("Oral_ChargeMain"), id, kNotDeleted));
    // The deduction a bill made is the row naming it as its document with an
    // expense and no payment in; a recharge whose typed document happens to
    // match stays.
    if (!patient.isNull())
        out.deductions = db.exec(QStringLiteral("DELETE FROM Oral_Ysk WHERE ") + BillStore::kDeductionOf, {number, patient});
    out.lines = db.exec(QStringLiteral("DELETE FROM Oral_Charge WHERE Charge_dh = ?"), {number});
    tx.commit();
    return out;
}

std::optional<BillCorrection> readCorrection(Database &db, qint64 id)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, RowVersion, Charge_Yskx, Charge_YH, Charge_Sskx, Charge_zk, Charge_Memo "
                                          "FROM Oral_ChargeMain WHERE ID = ?"),
                           {id});
    if (!q.next())
        return std::nullopt;
    BillCorrection c;
    c.id = q.value(0).toLongLong();
    c.version = q.value(1);
    c.receivable = storedAmount(q.value(2));
    c.reduced = storedAmount(q.value(3));
    c.paid = storedAmount(q.value(4));
    if (!q.value(5).isNull())
        c.rate = int(Money::fromStore(q.value(5)));
    c.memo = q.value(6).toString();
    return c;
}

bool saveCorrection(Database &db, const LoginContext &login, const Clock &clock, BillCorrection &c)
{
    BillStore::checkPaymentChange(db, c.id, c.paid, nullptr);
    const QDateTime now = clock.now();
    const QVariantMap values{
        {QStringLiteral("Charge_Yskx"), Money::toStore(c.receivable)},
        {QStringLiteral("Charge_YH"), Money::toStore(c.reduced)},
        {QStringLiteral("Charge_Sskx"), Money::toStore(c.paid)},
        {QStringLiteral("Charge_zk"), c.rate ? QVariant(double(*c.rate) / 100.0) : QVariant(QMetaType(QMetaType::Double))},
        {QStringLiteral("Charge_Memo"), c.memo},
        {QStringLiteral("MODIFYMAN"), login.CurrentUserName},
        {QStringLiteral("MODIFYDATE"), now.date()},
        {QStringLiteral("MODIFYTIME"), now},
    };
    if (db.updateRow(QStringLiteral("Oral_ChargeMain"), c.id, values, &c.version) == 0)
        return false;
    c.version = db.scalar(QStringLiteral("SELECT RowVersion FROM Oral_ChargeMain WHERE ID = ?"), {c.id});
    return true;
}

QList<StatementRow> statement(Database &db, qint64 patientId, const QString &patientName, const QDate &from,
                              const QDate &to)
{
    QList<StatementRow> rows;
    QSqlQuery before = db.query(QStringLiteral("SELECT SUM(Charge_YH), SUM(Charge_Sskx) FROM Oral_ChargeMain "
                                               "WHERE Patient_id = ? AND CREATEDATE < ?"),
                                {patientId, from});
    Money::Fen opening = 0;
    if (before.next())
        opening = Money::fromStore(before.value(0)) - Money::fromStore(before.value(1));
    StatementRow first;
    first.patient = patientName;
    first.opening = opening;
    first.closing = opening;
    rows << first;

    const ChargeStatement s = patientBills(patientId, qMakePair(from, to));
    QSqlQuery q = db.query(s.sql, s.values);
    const QSqlRecord rec = q.record();
    const int number = rec.indexOf(QStringLiteral("charge_dh")), date = rec.indexOf(QStringLiteral("createdate")),
              due = rec.indexOf(QStringLiteral("charge_yh")), paid = rec.indexOf(QStringLiteral("charge_sskx"));
    Money::Fen closing = opening;
    while (q.next()) {
        StatementRow r;
        r.patient = patientName;
        r.number = q.value(number).toString();
        r.kind = QStringLiteral("患者付款");
        r.date = storedDateTime(q.value(date));
        r.added = storedAmount(q.value(due));
        r.paid = storedAmount(q.value(paid));
        closing += r.added.value_or(0) - r.paid.value_or(0);
        r.closing = closing;
        rows << r;
    }
    return rows;
}

QList<QPair<QString, Money::Fen>> sumByLabel(const QStringList &labels, const QList<Money::Fen> &amounts, int maxBars)
{
    QHash<QString, Money::Fen> sums;
    for (int i = 0; i < labels.size(); ++i)
        sums[labels.at(i)] += amounts.value(i);
    QList<QPair<QString, Money::Fen>> out;
    out.reserve(sums.size());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        out << qMakePair(it.key(), it.value());
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    std::sort(out.begin(), out.end(), [&collator](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second > b.second;
        return collator.compare(a.first, b.first) < 0;
    });
    if (maxBars > 0 && out.size() > maxBars) {
        Money::Fen rest = 0;
        for (int i = maxBars - 1; i < out.size(); ++i)
            rest += out.at(i).second;
        out.erase(out.begin() + (maxBars - 1), out.end());
        out << qMakePair(QStringLiteral("其他"), rest);
    }
    return out;
}

} // namespace ChargeQueries
