#pragma once

#include "denture/ProcessOrders.h"

#include <QDate>
#include <QString>

class Database;
struct LoginContext;

// Where a processing order stands: sent to the laboratory, back from it,
// fitted in the patient's mouth, or returned for rework (which sends it again).
// The dates stand on the order's row (Process_SentDate, Process_ReceivedDate,
// Process_FittedDate, Process_ReworkCount); the order list's own columns keep
// their meaning. Late is judged per step: an order goes out on its order day,
// comes back after the laboratory's days (Process_Days) from being sent, and
// is fitted within kFitDays of coming back.
namespace ProcessSteps {

inline const QString kTable = QStringLiteral("Oral_Process");
constexpr int kFitDays = 7;

enum class Step { NotSent, AtLab, Received, Fitted };
enum class Action { Send, Receive, Fit, Rework };

struct State {
    QDate ordered;  // Process_Date
    int labDays = 0; // Process_Days
    QDate sent, received, fitted;
    int reworks = 0;
};

Step stepOf(const State &s);
// "待送出", "加工中", "待试戴", "已试戴".
QString stepText(Step step);
// The day the current step should be done by; invalid once fitted or without dates.
QDate dueOf(const State &s);
// Days past that day (0 when not late).
int daysLate(const State &s, const QDate &today);
// "送出超期 3 天", "收件超期 1 天", "试戴超期 2 天", or empty.
QString lateText(const State &s, const QDate &today);

// The action's caption on the window's buttons: "送出", "收件", "试戴完成", "返工".
QString actionText(Action a);
// Applies an action on a day; returns the refusal (state unchanged) or empty.
QString apply(State &s, Action a, const QDate &day);

// The state as stored for an order. Throws DbError; an unknown order gives a
// default state (readState's found false).
State readState(Database &db, qint64 orderId, bool *found = nullptr);
// Reads the order, applies the action and stores its dates in one
// transaction; returns the refusal or empty. Throws DbError.
QString perform(Database &db, const LoginContext &login, const QDateTime &now, qint64 orderId, Action a, const QDate &day);

// The orders not fitted yet, oldest first, with the patient's, laboratory's and
// object's names (PatientName, UnitName, ObjectName) and the linked bill
// line's number (Charge_dh).
ProcessOrders::Statement openOrders();
// A patient's bill lines to link an order to, newest first (ID, Charge_dh,
// CREATEDATE, Charge_Name, Charge_Price, Charge_Count).
ProcessOrders::Statement chargeLinesOf(qint64 patientId);
// Links the order to a bill line of its own patient (0 unlinks); returns the
// refusal or empty. Throws DbError.
QString linkChargeLine(Database &db, const LoginContext &login, const QDateTime &now, qint64 orderId, qint64 lineId);

inline const QString kNotOurLine = QStringLiteral("该收费明细不属于本加工单的患者!");
inline const QString kNoOrder = QStringLiteral("该加工单已不存在!");

} // namespace ProcessSteps
