/*
 * Works out where an order stands from its dates, decides which action may follow, and stores the
 * result. The step itself is never saved: stepOf() infers it, and the due day, the lateness and
 * the checks in apply() all build on that. perform() and linkChargeLine() lock the order's row
 * inside a transaction before they read it, and commit only after every check has passed. Both
 * return an empty string for success and a message for a refusal.
 */
#include "denture/ProcessSteps.h"

#include "common/LoginContext.h"
#include "data/Database.h"
#include "framework/RecordSet.h"

#include <QSqlQuery>

namespace ProcessSteps {

namespace {

// Drops the time of day. A value without a valid time gives an invalid QDate, which the rest of
// the code reads as "not done yet".
QDate dayOf(const QVariant &v)
{
    return RecordSet::convert(v, ColumnType::DateTime).toDateTime().date();
}

// The reverse of dayOf(): midnight of the day, or a typed null for an invalid date. The null is
// what empties Process_ReceivedDate after a rework.
QVariant stored(const QDate &d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(QMetaType::fromType<QDateTime>());
}

} // namespace

Step stepOf(const State &s)
{
    // Tested from the last step backwards, because earlier dates stay set: an order sent on 3
    // March and received on 10 March has both, and counts as Received.
    if (s.fitted.isValid())
        return Step::Fitted;
    if (s.received.isValid())
        return Step::Received;
    if (s.sent.isValid())
        return Step::AtLab;
    return Step::NotSent;
}

QString stepText(Step step)
{
    switch (step) {
    case Step::NotSent: return QStringLiteral("待送出");
    case Step::AtLab: return QStringLiteral("加工中");
    case Step::Received: return QStringLiteral("待试戴");
    case Step::Fitted: return QStringLiteral("已试戴");
    }
    return {};
}

QDate dueOf(const State &s)
{
    // Sent on 1 March with 10 laboratory days, an order is due back on 11 March; received on 10
    // March, it is due for fitting on 17 March. Negative laboratory days count as 0. An unsent
    // order without an order date gets an invalid day.
    switch (stepOf(s)) {
    case Step::NotSent: return s.ordered;
    case Step::AtLab: return s.sent.addDays(qMax(0, s.labDays));
    case Step::Received: return s.received.addDays(kFitDays);
    case Step::Fitted: return {};
    }
    return {};
}

int daysLate(const State &s, const QDate &today)
{
    const QDate due = dueOf(s);
    // The due day itself is not late: due on 11 March, an order gives 0 on the 11th and 1 on the
    // 12th. No due day means never late.
    return due.isValid() && today > due ? int(due.daysTo(today)) : 0;
}

QString lateText(const State &s, const QDate &today)
{
    const int late = daysLate(s, today);
    if (late == 0)
        return {};
    // Names the action that is overdue, not the step, so an order at the laboratory reads "收件".
    // Fitted orders have no due day and have already returned above.
    const char *what = stepOf(s) == Step::NotSent ? "送出" : stepOf(s) == Step::AtLab ? "收件" : "试戴";
    return QStringLiteral("%1超期 %2 天").arg(QString::fromUtf8(what)).arg(late);
}

QString actionText(Action a)
{
    switch (a) {
    case Action::Send: return QStringLiteral("送出");
    case Action::Receive: return QStringLiteral("收件");
    case Action::Fit: return QStringLiteral("试戴完成");
    case Action::Rework: return QStringLiteral("返工");
    }
    return {};
}

QString apply(State &s, Action a, const QDate &day)
{
    // Every check comes before the first assignment in its case, so a refusal leaves s as it was.
    if (!day.isValid())
        return QStringLiteral("请指定日期!");
    const Step step = stepOf(s);
    switch (a) {
    case Action::Send:
        if (step != Step::NotSent)
            return QStringLiteral("该加工单已经送出!");
        // The same day is allowed. Without an order date there is nothing to compare, and any
        // valid day passes.
        if (s.ordered.isValid() && day < s.ordered)
            return QStringLiteral("送出日期不能早于发生日期!");
        s.sent = day;
        return {};
    case Action::Receive:
        // Any step other than NotSent and AtLab lies beyond receipt, hence the second message for
        // both Received and Fitted.
        if (step != Step::AtLab)
            return step == Step::NotSent ? QStringLiteral("该加工单尚未送出!") : QStringLiteral("该加工单已经收件!");
        if (day < s.sent)
            return QStringLiteral("收件日期不能早于送出日期!");
        s.received = day;
        return {};
    case Action::Fit:
    case Action::Rework:
        // Fitting and rework both need the piece back from the laboratory, so they share the step
        // and date checks.
        if (step != Step::Received)
            return step == Step::Fitted ? QStringLiteral("该加工单已经试戴!") : QStringLiteral("该加工单尚未收件!");
        if (day < s.received)
            return QStringLiteral("试戴日期不能早于收件日期!");
        if (a == Action::Fit) {
            s.fitted = day;
        } else {
            // Back to the laboratory: sent again that day, to come back anew.
            s.sent = day;
            // Clearing this date is what takes stepOf() back to AtLab. A rework on 12 March with
            // 10 laboratory days makes the order due again on 22 March.
            s.received = {};
            ++s.reworks;
        }
        return {};
    }
    return {};
}

State readState(Database &db, qint64 orderId, bool *found)
{
    State s;
    QSqlQuery q = db.query(QStringLiteral("SELECT Process_Date, Process_Days, Process_SentDate, Process_ReceivedDate, "
                                          "Process_FittedDate, Process_ReworkCount FROM Oral_Process WHERE ID = ?"),
                           {orderId});
    const bool there = q.next();
    // Lets a caller tell a missing order from one whose columns are all empty, since both give a
    // default state.
    if (found)
        *found = there;
    if (there) {
        s.ordered = dayOf(q.value(0));
        s.labDays = q.value(1).toInt();
        s.sent = dayOf(q.value(2));
        s.received = dayOf(q.value(3));
        s.fitted = dayOf(q.value(4));
        s.reworks = q.value(5).toInt();
    }
    return s;
}

QString perform(Database &db, const LoginContext &login, const QDateTime &now, qint64 orderId, Action a, const QDate &day)
{
    // Read and write under one lock, so two desks cannot both receive an order.
    Database::Transaction tx(db);
    // The lock has to come before the read, or the step could be judged on dates that another desk
    // is just changing.
    if (!db.lockRow(kTable, orderId))
        return kNoOrder;
    State s = readState(db, orderId);
    const QString refused = apply(s, a, day);
    if (!refused.isEmpty())
        return refused;
    // All three dates and the count are written whatever the action, because a rework changes
    // several at once. MODIFYDATE gets midnight of the day, MODIFYTIME the full moment.
    db.updateRow(kTable, orderId,
                 {{QStringLiteral("Process_SentDate"), stored(s.sent)},
                  {QStringLiteral("Process_ReceivedDate"), stored(s.received)},
                  {QStringLiteral("Process_FittedDate"), stored(s.fitted)},
                  {QStringLiteral("Process_ReworkCount"), s.reworks},
                  {QStringLiteral("MODIFYMAN"), login.CurrentUserName},
                  {QStringLiteral("MODIFYDATE"), QDateTime(now.date(), QTime(0, 0))},
                  {QStringLiteral("MODIFYTIME"), now}});
    tx.commit();
    return {};
}

ProcessOrders::Statement openOrders()
{
    // The left joins keep orders whose patient, laboratory, object or bill line has no match. The
    // date and day columns feed the window's step calculation; Process_Patient and
    // Process_ChargeLine serve its link panel. An order leaves this list once it is fitted.
    return {QStringLiteral("SELECT o.ID, o.Process_Patient, o.Process_Date, o.Process_Days, o.Process_SentDate, "
                           "o.Process_ReceivedDate, o.Process_FittedDate, o.Process_ReworkCount, o.Process_ChargeLine, "
                           "o.Process_Count, p.hz_Name AS PatientName, u.Unit_Name AS UnitName, "
                           "j.Process_ObjectName AS ObjectName, c.Charge_dh\n"
                           "FROM Oral_Process o LEFT JOIN Oral_Patient p ON p.ID = o.Process_Patient "
                           "LEFT JOIN Oral_ProcessUnit u ON u.ID = o.Process_Unit "
                           "LEFT JOIN Oral_ProcessObject j ON j.ID = o.Process_object "
                           "LEFT JOIN Oral_Charge c ON c.ID = o.Process_ChargeLine\n"
                           "WHERE o.Process_FittedDate IS NULL ORDER BY o.Process_Date, o.ID"),
            {}};
}

ProcessOrders::Statement chargeLinesOf(qint64 patientId)
{
    // The ID settles the order of lines with the same CREATEDATE.
    return {QStringLiteral("SELECT c.ID, c.Charge_dh, c.CREATEDATE, x.Charge_Name, c.Charge_Price, c.Charge_Count "
                           "FROM Oral_Charge c LEFT JOIN Oral_ChargeItem x ON x.ID = c.Charge_ID "
                           "WHERE c.Patient_id = ? ORDER BY c.CREATEDATE DESC, c.ID DESC"),
            {patientId}};
}

QString linkChargeLine(Database &db, const LoginContext &login, const QDateTime &now, qint64 orderId, qint64 lineId)
{
    Database::Transaction tx(db);
    if (!db.lockRow(kTable, orderId))
        return kNoOrder;
    // Zero or a negative id means unlink, which needs no ownership check.
    if (lineId > 0) {
        const QVariant patient = db.scalar(QStringLiteral("SELECT Process_Patient FROM Oral_Process WHERE ID = ?"), {orderId});
        // Counts the line only if it belongs to the order's patient, so a missing line and another
        // patient's line are refused alike.
        const int ours = db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Charge WHERE ID = ? AND Patient_id = ?"),
                                   {lineId, patient})
                             .toInt();
        if (patient.isNull() || ours == 0)
            return kNotOurLine;
    }
    // Unlinking stores a typed null, not 0, so the column never points to a line that doesn't
    // exist.
    db.updateRow(kTable, orderId,
                 {{QStringLiteral("Process_ChargeLine"), lineId > 0 ? QVariant(lineId) : QVariant(QMetaType::fromType<int>())},
                  {QStringLiteral("MODIFYMAN"), login.CurrentUserName},
                  {QStringLiteral("MODIFYDATE"), QDateTime(now.date(), QTime(0, 0))},
                  {QStringLiteral("MODIFYTIME"), now}});
    tx.commit();
    return {};
}

} // namespace ProcessSteps
