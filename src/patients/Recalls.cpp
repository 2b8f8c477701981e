/*
 * Builds the recall lists as SQL text with bound values and stores the outcome of each call. Both
 * list statements extend the same SELECT, adding conditions and values in step, because the values
 * are matched to the question marks by position. The due day is read as the store keeps it and is
 * not worked out here. Checks on a call come before its insert, so a refused call leaves no row.
 */
#include "patients/Recalls.h"

#include "common/LoginContext.h"
#include "data/Database.h"
#include "framework/RecordSet.h"

#include <QSqlQuery>

namespace {

// The subquery picks the call with the highest ID, not the latest Call_Date, and so keeps one row
// per patient. The left joins keep patients without a doctor or a call.
const QString kSelect = QStringLiteral(
    "SELECT p.ID, p.hz_blh, p.hz_Name, p.hz_sex, p.hz_Tel, p.hz_Moblie, p.hz_Medical, m.Medical_Name AS Doctor_Name, "
    "p.hz_RecallMonths, p.hz_firstDate, COALESCE(p.hz_LastSeen, p.hz_firstDate) AS Last_Seen, p.hz_RecallDue AS Recall_Due, "
    "k.Call_Date, k.Call_Result, k.Call_Memo\n"
    "FROM Oral_Patient p LEFT JOIN Oral_Medical m ON m.ID = p.hz_Medical "
    "LEFT JOIN Oral_RecallCall k ON k.ID = (SELECT MAX(c.ID) FROM Oral_RecallCall c WHERE c.Patient_ID = p.ID)\n");

QDate dayOf(const QVariant &v)
{
    // SQLite hands dates (and a MAX over them) back as their text.
    return RecordSet::convert(v, ColumnType::DateTime).toDateTime().date();
}

} // namespace

const QStringList &Recalls::results()
{
    static const QStringList r{QStringLiteral("已联系"), QStringLiteral("已预约"), QStringLiteral("无人接听"),
                               QStringLiteral("拒绝")};
    return r;
}

ListStatement Recalls::listStatement(std::optional<qint64> doctor)
{
    ListStatement s{kSelect + QStringLiteral("WHERE p.hz_RecallMonths > 0"), {}};
    if (doctor) {
        s.sql += QStringLiteral(" AND p.hz_Medical = ?");
        s.values << *doctor;
    }
    s.sql += QStringLiteral(" ORDER BY p.ID");
    return s;
}

ListStatement Recalls::dueStatement(const QDate &from, const QDate &to, bool overdue, std::optional<qint64> doctor)
{
    // The store keeps each due day (Schema::recallUpkeepStatements): a range of its index, in order.
    ListStatement s{kSelect + QStringLiteral("WHERE p.hz_RecallDue <= ?"), {QDateTime(to, QTime(0, 0))}};
    // With overdue the range has no lower end: for 10 to 17 May, a recall due on 3 May is listed
    // too. A NULL due day fails the comparison either way.
    if (!overdue) {
        s.sql += QStringLiteral(" AND p.hz_RecallDue >= ?");
        s.values << QDateTime(from, QTime(0, 0));
    }
    if (doctor) {
        s.sql += QStringLiteral(" AND p.hz_Medical = ?");
        s.values << *doctor;
    }
    s.sql += QStringLiteral(" ORDER BY p.hz_RecallDue, p.ID");
    return s;
}

QDate Recalls::nextRecall(Database &db, qint64 patientId)
{
    // The interval is tested as well, so a due day still stored for a patient whose interval is 0
    // or NULL is not returned.
    return dayOf(db.scalar(QStringLiteral("SELECT hz_RecallDue FROM Oral_Patient WHERE ID = ? AND hz_RecallMonths > 0"), {patientId}));
}

QString Recalls::recordCall(Database &db, const LoginContext &login, qint64 patientId, const QDateTime &at,
                            const QString &result, const QString &memo)
{
    // The text must equal one of results() exactly, since it is stored as it stands.
    if (!results().contains(result))
        return kNoResult;
    // size() counts UTF-16 units, so a character outside the basic plane counts as two; 200 units
    // still pass.
    if (memo.size() > 200)
        return kMemoTooLong;
    db.insertRow(kTable, {{QStringLiteral("Patient_ID"), patientId},
                          {QStringLiteral("Call_Date"), at},
                          {QStringLiteral("Call_Result"), result},
                          {QStringLiteral("Call_Memo"), memo},
                          {QStringLiteral("COMPANYID"), login.CurrentCompanyID.toLongLong()},
                          {QStringLiteral("CREATEMAN"), login.CurrentUserName},
                          {QStringLiteral("CREATEDATE"), QDateTime(at.date(), QTime(0, 0))},
                          {QStringLiteral("CREATETIME"), at},
                          {QStringLiteral("MODIFYMAN"), QString(10, u' ')}});
    return {};
}
