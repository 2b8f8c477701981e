/*
 * Builds the SELECT statements for lists of orders and works out what each order costs and when it
 * is due. The statement functions return only text and its bound values for the caller to run,
 * while laboratories and orderYears query the database themselves. declareFields attaches the
 * amount and due-date functions to a RecordSet as computed fields, and columns describes how a
 * grid shows them. dueRows and sumsBy then walk the rows of such a set. Amounts are added up in
 * whole fen, and the current day is handed in by the caller.
 */
#include "denture/ProcessOrders.h"

#include "data/Database.h"
#include "framework/RecordSet.h"
#include "framework/RichNote.h"

#include <QHash>
#include <QSet>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <functional>

namespace ProcessOrders {

namespace {

// Ends in WHERE, so a condition must follow; all() has none and spells out its own select.
const QString kSelect = QStringLiteral("SELECT * FROM Oral_Process WHERE ");
// Newest means the highest ID, whatever Process_Date says.
const QString kNewestFirst = QStringLiteral(" ORDER BY ID DESC");

// Rounds to the nearest fen instead of truncating, because a product such as 19.99 * 100 may land
// just below 1999 in binary floating point. Null and invalid values give 0.
qint64 fenOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    return qint64(std::llround(v.toDouble() * 100.0));
}

// Orders whose key column names a row of a catalogue with a name or spelling
// code containing text.
Statement byCatalogue(const Dialect &d, const QString &keyColumn, const QString &table, const QString &nameColumn,
                      const QString &codeColumn, const QString &text)
{
    // One pattern is bound twice, once for the name and once for the code. The names are joined
    // into the SQL as they stand, so callers must pass constants; only text may come from a user.
    const QString pattern = Dialect::containsPattern(text);
    // The IN subquery lists an order once even when both name and code match, and its parentheses
    // keep the OR from mixing with other conditions.
    return {kSelect + keyColumn + QStringLiteral(" IN (SELECT ID FROM ") + table + QStringLiteral(" WHERE ")
                + d.like(nameColumn, QStringLiteral("?")) + QStringLiteral(" OR ") + d.like(codeColumn, QStringLiteral("?"))
                + u')' + kNewestFirst,
            {pattern, pattern}};
}

Statement inMonth(const QString &keyColumn, qint64 id, int year, int month)
{
    // The range is half-open: from the first of the month up to, but not including, the first of
    // the next. Times on the last day are therefore included, and December runs to 1 January of
    // the following year. The month must be 1 to 12.
    const QDate first(year, month, 1);
    return {kSelect + keyColumn + QStringLiteral(" = ? AND Process_Date >= ? AND Process_Date < ?") + kNewestFirst,
            {id, first, first.addMonths(1)}};
}

} // namespace

void declareFields(RecordSet &rs, std::function<QDate()> today)
{
    // Doctor and collecting person are both looked up in this one table, through different key
    // columns.
    const QString medical = QStringLiteral("Oral_Medical");
    rs.addLookupField(kPatientName, QStringLiteral("Process_Patient"), QStringLiteral("Oral_Patient"), QStringLiteral("ID"),
                      QStringLiteral("hz_Name"), QStringLiteral("患者"));
    rs.addLookupField(kUnitName, QStringLiteral("Process_Unit"), QStringLiteral("Oral_ProcessUnit"), QStringLiteral("ID"),
                      QStringLiteral("Unit_Name"), QStringLiteral("加工单位"));
    rs.addLookupField(kDoctorName, QStringLiteral("Process_Medical"), medical, QStringLiteral("ID"),
                      QStringLiteral("Medical_Name"), QStringLiteral("医生"));
    rs.addLookupField(kTakeManName, QStringLiteral("Process_TakeMan"), medical, QStringLiteral("ID"),
                      QStringLiteral("Medical_Name"), QStringLiteral("取件人"));
    rs.addLookupField(kObjectName, QStringLiteral("Process_object"), QStringLiteral("Oral_ProcessObject"), QStringLiteral("ID"),
                      QStringLiteral("Process_ObjectName"), QStringLiteral("加工内容"));
    rs.addLookupField(kColorName, QStringLiteral("Process_Color"), QStringLiteral("Oral_Color"), QStringLiteral("ID"),
                      QStringLiteral("Color_Name"), QStringLiteral("加工色号"));

    // Makes one computed field from a pointer to a member of Amounts, so the three money fields
    // share the same calculation and cannot disagree. The inner lambda copies the pointer because
    // it outlives this call. Fen become yuan only here, at the end: 5997 is returned as 59.97.
    auto money = [](qint64 Amounts::*part) {
        return [part](const RecordSet &s, int row) -> QVariant {
            const Amounts a = amounts(s.value(row, QStringLiteral("Process_Count")), s.value(row, QStringLiteral("Process_Price")),
                                      s.value(row, QStringLiteral("Process_PatientPrice")));
            return double(a.*part) / 100.0;
        };
    };
    rs.addComputedField(kCostAmount, ColumnType::Double, money(&Amounts::cost), QStringLiteral("成本金额"));
    rs.addComputedField(kPatientAmount, ColumnType::Double, money(&Amounts::patient), QStringLiteral("患者金额"));
    rs.addComputedField(kProfit, ColumnType::Double, money(&Amounts::profit), QStringLiteral("加工利润"));
    rs.addComputedField(
        kDueDate, ColumnType::DateTime,
        [](const RecordSet &s, int row) -> QVariant {
            const QDate due = dueDate(s.value(row, QStringLiteral("Process_Date")), s.value(row, QStringLiteral("Process_Days")));
            // An order without a usable date gives a null value, not an invalid date.
            return due.isValid() ? QVariant(due.startOfDay()) : QVariant();
        },
        QStringLiteral("到期日期"));
    // today is copied into the lambda and called at each evaluation, so the state follows the
    // clock when the set stays open past midnight.
    rs.addComputedField(
        kDueState, ColumnType::Text,
        [today](const RecordSet &s, int row) -> QVariant {
            return dueText(dueState(s.value(row, QStringLiteral("Process_Date")), s.value(row, QStringLiteral("Process_Days")),
                                    s.value(row, QStringLiteral("Process_FinishDate")), today()));
        },
        QStringLiteral("到期情况"));
}

QList<GridColumn> columns(const QStringList &fields)
{
    const QString money = QStringLiteral("0.00");
    const QString day = QStringLiteral("yyyy-MM-dd");
    QList<GridColumn> out;
    // The output keeps the order of fields, and a name not matched below still gets a plain
    // column, so no requested field is dropped. Totals are asked for on the count and the amounts
    // but not on unit prices, whose sum would mean nothing.
    for (const QString &f : fields) {
        if (f == kPatientName)
            out << GridColumn(f, QStringLiteral("患者")).count(QStringLiteral(" 统计栏: ")).groupLabel(QStringLiteral(" 统计栏")).wide(90);
        else if (f == kUnitName)
            out << GridColumn(f, QStringLiteral("加工单位")).groupCount(QStringLiteral("计数:")).wide(120);
        else if (f == kObjectName)
            out << GridColumn(f, QStringLiteral("加工内容")).wide(100);
        else if (f == kColorName)
            out << GridColumn(f, QStringLiteral("加工色号")).wide(70);
        else if (f == kTakeManName)
            out << GridColumn(f, QStringLiteral("取件人")).wide(70);
        else if (f == kDoctorName)
            out << GridColumn(f, QStringLiteral("医生")).wide(70);
        else if (f == QStringLiteral("Process_Days"))
            out << GridColumn(f, QStringLiteral("需要天数")).wide(70);
        else if (f == QStringLiteral("Process_Count"))
            out << GridColumn(f, QStringLiteral("加工件数")).sumAll();
        else if (f == QStringLiteral("Process_Price"))
            out << GridColumn(f, QStringLiteral("成本价")).fmt(money);
        else if (f == QStringLiteral("Process_PatientPrice"))
            out << GridColumn(f, QStringLiteral("患者价格")).fmt(money);
        else if (f == kCostAmount)
            out << GridColumn(f, QStringLiteral("成本金额")).fmt(money).sumAll();
        else if (f == kPatientAmount)
            out << GridColumn(f, QStringLiteral("患者金额")).fmt(money).sumAll();
        else if (f == kProfit)
            out << GridColumn(f, QStringLiteral("加工利润")).fmt(money).sumAll();
        else if (f == QStringLiteral("Process_Date"))
            out << GridColumn(f, QStringLiteral("发生日期")).fmt(day);
        else if (f == QStringLiteral("Process_FinishDate"))
            out << GridColumn(f, QStringLiteral("完工时间")).fmt(day);
        else if (f == kDueDate)
            out << GridColumn(f, QStringLiteral("到期日期")).fmt(day);
        else if (f == kDueState)
            out << GridColumn(f, QStringLiteral("到期情况"));
        else if (f == QStringLiteral("Process_Memo"))
            out << GridColumn(f, QStringLiteral("备注")).wide(200);
        else
            out << GridColumn(f);
    }
    return out;
}

// Multiplies in integers after the price has been rounded to fen: 3 pieces at 19.99 give 3 * 1999
// = 5997 fen.
qint64 amountFen(const QVariant &count, const QVariant &price)
{
    const qint64 n = count.isNull() ? 0 : count.toLongLong();
    return n * fenOf(price);
}

Amounts amounts(const QVariant &count, const QVariant &price, const QVariant &patientPrice)
{
    Amounts a;
    a.cost = amountFen(count, price);
    a.patient = amountFen(count, patientPrice);
    // Subtracting the two rounded amounts makes profit match the displayed figures exactly; it is
    // negative when the patient pays less than the cost.
    a.profit = a.patient - a.cost;
    return a;
}

// Drops the time of day before adding whole calendar days: an order of 28 April needing 5 days is
// due on 3 May.
QDate dueDate(const QVariant &processDate, const QVariant &days)
{
    if (processDate.isNull() || !processDate.isValid())
        return {};
    const QDate d = processDate.toDateTime().date();
    if (!d.isValid())
        return {};
    return d.addDays(days.isNull() ? 0 : days.toLongLong());
}

bool isFinished(const QVariant &finishDate, const QDate &today)
{
    if (finishDate.isNull() || !finishDate.isValid())
        return false;
    const QDate d = finishDate.toDateTime().date();
    // A completion date later than today is only planned, so such an order still counts as open
    // and can become overdue.
    return d.isValid() && d <= today;
}

// The order of the tests matters: finished comes first, so a completed order is never reported
// overdue, and overdue comes before this week, because a past day also lies before Sunday. If
// today is Wednesday, an order due Tuesday is Overdue, one due Wednesday to Sunday is ThisWeek,
// and one due next Monday is Open.
Due dueState(const QVariant &processDate, const QVariant &days, const QVariant &finishDate, const QDate &today)
{
    if (isFinished(finishDate, today))
        return Due::Finished;
    const QDate due = dueDate(processDate, days);
    if (!due.isValid())
        return Due::None;
    if (due < today)
        return Due::Overdue;
    if (due <= endOfWeek(today))
        return Due::ThisWeek;
    return Due::Open;
}

QString dueText(Due due)
{
    switch (due) {
    case Due::Overdue: return QStringLiteral("已超期");
    case Due::ThisWeek: return QStringLiteral("本周到期");
    case Due::Finished: return QStringLiteral("已完工");
    // None and Open both show as empty text, so the two cannot be told apart from the displayed
    // field.
    case Due::None:
    case Due::Open: break;
    }
    return {};
}

QDate endOfWeek(const QDate &today)
{
    // Qt numbers the days from Monday 1 to Sunday 7: Wednesday adds 4 days, and Sunday adds 0 and
    // stays the same day.
    return today.addDays(7 - today.dayOfWeek());
}

Statement all()
{
    return {QStringLiteral("SELECT * FROM Oral_Process") + kNewestFirst, {}};
}

Statement byTakeMan(const Dialect &d, const QString &text)
{
    return byCatalogue(d, QStringLiteral("Process_TakeMan"), QStringLiteral("Oral_Medical"), QStringLiteral("Medical_Name"),
                       QStringLiteral("Medical_sp"), text);
}

Statement byDoctor(const Dialect &d, const QString &text)
{
    return byCatalogue(d, QStringLiteral("Process_Medical"), QStringLiteral("Oral_Medical"), QStringLiteral("Medical_Name"),
                       QStringLiteral("Medical_sp"), text);
}

Statement byObject(const Dialect &d, const QString &text)
{
    return byCatalogue(d, QStringLiteral("Process_object"), QStringLiteral("Oral_ProcessObject"),
                       QStringLiteral("Process_ObjectName"), QStringLiteral("obj_sp"), text);
}

Statement byShade(const Dialect &d, const QString &text)
{
    return byCatalogue(d, QStringLiteral("Process_Color"), QStringLiteral("Oral_Color"), QStringLiteral("Color_Name"),
                       QStringLiteral("Color_Sp"), text);
}

Statement byPatientName(const Dialect &d, const QString &text)
{
    return byCatalogue(d, QStringLiteral("Process_Patient"), QStringLiteral("Oral_Patient"), QStringLiteral("hz_Name"),
                       QStringLiteral("hz_sp"), text);
}

Statement byPatient(qint64 patientId)
{
    return {kSelect + QStringLiteral("Process_Patient = ?") + kNewestFirst, {patientId}};
}

Statement byDates(const QDate &from, const QDate &to)
{
    // The upper bound is the day after to, compared with "<", so an order with a time of day on
    // the last day is still found.
    return {kSelect + QStringLiteral("Process_Date >= ? AND Process_Date < ?") + kNewestFirst, {from, to.addDays(1)}};
}

Statement byUnitInMonth(qint64 unitId, int year, int month)
{
    return inMonth(QStringLiteral("Process_Unit"), unitId, year, month);
}

Statement byDoctorInMonth(qint64 doctorId, int year, int month)
{
    return inMonth(QStringLiteral("Process_Medical"), doctorId, year, month);
}

// Puts the isFinished test into SQL: a completion date from tomorrow on is not yet reached. The
// needed days are not looked at here, so the result is a superset; with zero or more days an order
// dated after Sunday cannot be due by Sunday. On a Wednesday the bounds are Thursday for
// completion and next Monday for the order date.
Statement unfinishedUpTo(const QDate &today)
{
    return {kSelect + QStringLiteral("(Process_FinishDate IS NULL OR Process_FinishDate >= ?) AND Process_Date < ?")
                + kNewestFirst,
            {today.addDays(1), endOfWeek(today).addDays(1)}};
}

// Returns row numbers of rs, valid only while its rows stay as they are. Unlike the SQL
// preselection it applies the full due test, so it also works on a set opened with another
// statement.
std::vector<int> dueRows(const RecordSet &rs, const QDate &today)
{
    std::vector<std::pair<QDate, int>> due;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QVariant date = rs.value(r, QStringLiteral("Process_Date"));
        const QVariant days = rs.value(r, QStringLiteral("Process_Days"));
        const Due s = dueState(date, days, rs.value(r, QStringLiteral("Process_FinishDate")), today);
        if (s == Due::Overdue || s == Due::ThisWeek)
            due.emplace_back(dueDate(date, days), r);
    }
    // The earliest due day is the most overdue; orders due on the same day keep their row order.
    std::stable_sort(due.begin(), due.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<int> out;
    out.reserve(due.size());
    for (const auto &d : due)
        out.push_back(d.second);
    return out;
}

QList<NamedId> laboratories(Database &db)
{
    QList<NamedId> out;
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, Unit_Name FROM Oral_ProcessUnit ORDER BY ID"));
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

QList<int> orderYears(Database &db, int currentYear)
{
    const QString year = db.dialect().year(QStringLiteral("Process_Date"));
    // Starting with the current year means the list is never empty, even without orders, and the
    // set keeps that year from appearing twice.
    QSet<int> years{currentYear};
    QSqlQuery q = db.query(QStringLiteral("SELECT DISTINCT %1 FROM Oral_Process WHERE Process_Date IS NOT NULL").arg(year));
    while (q.next())
        if (!q.value(0).isNull())
            years.insert(q.value(0).toInt());
    QList<int> out(years.begin(), years.end());
    // QSet has no defined order, so the years must be sorted after copying.
    std::sort(out.begin(), out.end());
    return out;
}

QList<qint64> categoryAndBelow(qint64 id, const QList<TypeTreeRow> &all)
{
    return TypeTreeWalk(id, all, TypeTreeBelow::Every);
}

Statement termsOf(qint64 id, const QString &name, const QList<TypeTreeRow> &all)
{
    // The test is on the category's name, not its id, so the id is ignored for this one.
    if (name == QStringLiteral("全部"))
        return {QStringLiteral("SELECT * FROM zy_Description ORDER BY ID"), {}};
    QStringList marks;
    QVariantList values;
    // Adds one placeholder per category to match the values bound: three categories give IN
    // (?,?,?).
    for (qint64 i : categoryAndBelow(id, all)) {
        marks << QStringLiteral("?");
        values << i;
    }
    return {QStringLiteral("SELECT * FROM zy_Description WHERE type_id IN (%1) ORDER BY ID").arg(marks.join(u',')), values};
}

// Groups by the formatted text, not the raw value, so with a month format all orders of one month
// fall into a single group. An unknown field gives an empty list.
QList<GroupSum> sumsBy(const RecordSet &rs, const QString &groupField, const QString &valueField, const QString &format)
{
    const int g = rs.fieldIndex(groupField);
    const int v = rs.fieldIndex(valueField);
    QList<GroupSum> out;
    if (g < 0 || v < 0)
        return out;
    const ColumnType type = rs.field(g).type;
    // Maps each label to its position in out, which keeps the groups in the order they first
    // appear.
    QHash<QString, int> at;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QString label = GridFormat::text(rs.value(r, g), type, format);
        if (label.isEmpty())
            label = QStringLiteral("(空)");
        auto it = at.constFind(label);
        if (it == at.cend()) {
            // The position is taken before the append, when the current size is the index the new
            // group will get.
            it = at.insert(label, int(out.size()));
            out.append({label, 0, 0});
        }
        GroupSum &s = out[*it];
        // Adds whole hundredths, so a long list gathers no floating-point error.
        s.fen += GridFormat::toHundredths(rs.value(r, v));
        ++s.rows;
    }
    // Groups with equal sums stay in order of first appearance.
    std::stable_sort(out.begin(), out.end(), [](const GroupSum &a, const GroupSum &b) { return a.fen > b.fen; });
    return out;
}

void loadChart(QTextDocument &doc, const QVariant &stored)
{
    QString text;
    // The stored type decides the decoding: bytes are examined for an RTF header, other non-null
    // values are taken as text, and null leaves the text empty, which is still passed on to
    // RichNote::load.
    if (stored.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = stored.toByteArray();
        // RTF is 7-bit text (other characters are escaped); what we store is UTF-8.
        text = bytes.trimmed().startsWith("{\\rtf") ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    } else if (!stored.isNull()) {
        text = stored.toString();
    }
    RichNote::load(doc, text);
}

// Returns UTF-8 bytes, the form loadChart decodes when there is no RTF header, so the two must
// change together.
QVariant storeChart(const QTextDocument &doc)
{
    if (doc.isEmpty())
        return {};
    return RichNote::store(doc).toUtf8();
}

} // namespace ProcessOrders
