#pragma once

#include "common/TypeTree.h"
#include "framework/GridColumn.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <vector>

class Database;
class Dialect;
class QTextDocument;
class RecordSet;

// Denture processing orders (Oral_Process): the statements of the order list and
// the processing query, the names looked up and the amounts computed for each
// row, due dates, the sums the statistics chart shows and how the tooth-position
// chart is kept. Every statement binds its values; store errors come as DbError.
namespace ProcessOrders {

struct Statement {
    QString sql;
    QVariantList values;
};

inline const QString kTable = QStringLiteral("Oral_Process");

// Looked-up and computed fields every order list declares (ASCII names, so a
// find or a grouping never depends on a caption).
inline const QString kPatientName = QStringLiteral("PatientName");   // 患者
inline const QString kUnitName = QStringLiteral("UnitName");         // 加工单位
inline const QString kDoctorName = QStringLiteral("DoctorName");     // 医生
inline const QString kTakeManName = QStringLiteral("TakeManName");   // 取件人
inline const QString kObjectName = QStringLiteral("ObjectName");     // 加工内容
inline const QString kColorName = QStringLiteral("ColorName");       // 加工色号
inline const QString kCostAmount = QStringLiteral("CostAmount");     // 成本金额
inline const QString kPatientAmount = QStringLiteral("PatientAmount"); // 患者金额
inline const QString kProfit = QStringLiteral("Profit");             // 加工利润
inline const QString kDueDate = QStringLiteral("DueDate");           // 到期日期
inline const QString kDueState = QStringLiteral("DueState");         // 到期情况

// Declares the lookups and computed fields on a set, before it opens. today
// gives the day due and overdue are judged by (the program's clock).
void declareFields(RecordSet &rs, std::function<QDate()> today);

// The grid columns of the given fields, in that order, with the captions,
// formats and footers the order windows show.
QList<GridColumn> columns(const QStringList &fields);

// --- amounts ---------------------------------------------------------------------
// count × price in fen, exact: the price is taken to the fen first, and a
// missing count or price counts as 0.
qint64 amountFen(const QVariant &count, const QVariant &price);
struct Amounts {
    qint64 cost = 0;    // 成本金额
    qint64 patient = 0; // 患者金额
    qint64 profit = 0;  // 加工利润 = 患者金额 − 成本金额
};
Amounts amounts(const QVariant &count, const QVariant &price, const QVariant &patientPrice);

// --- due dates -------------------------------------------------------------------
// The day an order is due: its date plus the days the laboratory needs (none
// given: the order date). Invalid without an order date.
QDate dueDate(const QVariant &processDate, const QVariant &days);
// An order counts as finished once its completion date is reached.
bool isFinished(const QVariant &finishDate, const QDate &today);
enum class Due { None, Finished, Open, ThisWeek, Overdue };
Due dueState(const QVariant &processDate, const QVariant &days, const QVariant &finishDate, const QDate &today);
// What the list shows for a state: "已超期", "本周到期", "已完工" or nothing.
QString dueText(Due due);
// The last day of the week (Sunday) today lies in.
QDate endOfWeek(const QDate &today);

// --- statements ------------------------------------------------------------------
// Every order, newest first.
Statement all();
// The instant searches: orders whose collecting person, doctor, processing
// object or shade has a name or spelling code containing text (any letter case).
Statement byTakeMan(const Dialect &d, const QString &text);
Statement byDoctor(const Dialect &d, const QString &text);
Statement byObject(const Dialect &d, const QString &text);
Statement byShade(const Dialect &d, const QString &text);
// Orders of the patients whose name or initials contain text.
Statement byPatientName(const Dialect &d, const QString &text);
Statement byPatient(qint64 patientId);
// Orders dated from the first to the last day, both whole days included.
Statement byDates(const QDate &from, const QDate &to);
// Orders of one laboratory or one doctor dated in a month, newest first.
Statement byUnitInMonth(qint64 unitId, int year, int month);
Statement byDoctorInMonth(qint64 doctorId, int year, int month);
// The orders that may be due by the end of this week or overdue: not finished
// and dated no later than that day. dueRows() then keeps those that are.
Statement unfinishedUpTo(const QDate &today);
// Rows of a set (declared with declareFields) due this week or overdue, most overdue first.
std::vector<int> dueRows(const RecordSet &rs, const QDate &today);

// --- side lists --------------------------------------------------------------------
struct NamedId {
    qint64 id = 0;
    QString name;
};
QList<NamedId> laboratories(Database &db);
// The years orders are dated in, and the current year, ascending.
QList<int> orderYears(Database &db, int currentYear);

// --- terms for the tooth-position chart --------------------------------------------
// The category and every category below it, at any depth, in tree order.
QList<qint64> categoryAndBelow(qint64 id, const QList<TypeTreeRow> &all);
// The terms a category lists; "全部" lists every term.
Statement termsOf(qint64 id, const QString &name, const QList<TypeTreeRow> &all);

// --- statistics ----------------------------------------------------------------------
// One bar of the chart: a group of the rows shown and the sum of a money field.
struct GroupSum {
    QString label;
    qint64 fen = 0;
    int rows = 0;
};
// Sums valueField over the rows the set shows, per value of groupField, labelled
// as the grid labels its groups (format for dates; "(空)" for none), largest first.
QList<GroupSum> sumsBy(const RecordSet &rs, const QString &groupField, const QString &valueField,
                       const QString &format = {});

// --- the tooth-position chart ----------------------------------------------------------
// Fills the editor's document from Process_ToothPosition (what this program
// stores, and RTF or plain text from older installations).
void loadChart(QTextDocument &doc, const QVariant &stored);
// The value to store: the document as rich text with its pictures; null when empty.
QVariant storeChart(const QTextDocument &doc);

} // namespace ProcessOrders
