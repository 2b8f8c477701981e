#include "data/DeleteGuard.h"

#include "data/Database.h"
#include "data/Schema.h"

#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace {

// One kind of row that names the deleted one. count counts them with every ?
// bound to the ID; remove (dependants only) deletes them the same way.
struct Use {
    const char *what;
    const char *unit;
    const char *count;
    const char *remove = nullptr;
};

struct Rule {
    const char *table;
    const char *noun;   // "患者"
    const char *verb;   // how the refusal reads: "已有" (records of the row) or "已用于" (rows using it)
    std::vector<Use> blocking;
    std::vector<Use> dependants; // deleted in this order, before the row itself
};

// A bill is one number, whether its header, its lines or both name the person.
const char *const kBillsOfPatient =
    "SELECT count(*) FROM (SELECT Charge_dh FROM Oral_ChargeMain WHERE Patient_id = ? "
    "UNION SELECT Charge_dh FROM Oral_Charge WHERE Patient_id = ?) AS u";
const char *const kBillsOfDoctor =
    "SELECT count(*) FROM (SELECT Charge_dh FROM Oral_ChargeMain WHERE Patient_Handing = ? "
    "UNION SELECT Charge_dh FROM Oral_Charge WHERE Patient_Handing = ?) AS u";

const std::vector<Rule> &rules()
{
    static const std::vector<Rule> r{
        {"Oral_Patient", "患者", "已有",
         {{"收费记录", "条", kBillsOfPatient},
          {"预付款记录", "条", "SELECT count(*) FROM Oral_Ysk WHERE Hz_ID = ?"},
          {"加工记录", "条", "SELECT count(*) FROM Oral_Process WHERE Process_Patient = ?"}},
         {{"图片", "张", "SELECT count(*) FROM Oral_pic WHERE Patient_id = ?", "DELETE FROM Oral_pic WHERE Patient_id = ?"},
          {"复诊图片", "张", "SELECT count(*) FROM fuZheng_pic WHERE fuZheng_id IN (SELECT ID FROM fuZheng WHERE hz_id = ?)",
           "DELETE FROM fuZheng_pic WHERE fuZheng_id IN (SELECT ID FROM fuZheng WHERE hz_id = ?)"},
          {"复诊记录", "条", "SELECT count(*) FROM fuZheng WHERE hz_id = ?", "DELETE FROM fuZheng WHERE hz_id = ?"},
          {"预约记录", "条", "SELECT count(*) FROM Oral_Reservation WHERE Patient_ID = ?",
           "DELETE FROM Oral_Reservation WHERE Patient_ID = ?"},
          {"回访记录", "条", "SELECT count(*) FROM Oral_RecallCall WHERE Patient_ID = ?",
           "DELETE FROM Oral_RecallCall WHERE Patient_ID = ?"}}},
        {"fuZheng", "复诊记录", "已有",
         {},
         {{"图片", "张", "SELECT count(*) FROM fuZheng_pic WHERE fuZheng_id = ?", "DELETE FROM fuZheng_pic WHERE fuZheng_id = ?"}}},
        {"Oral_Medical", "医生", "已用于",
         {{"患者资料", "条", "SELECT count(*) FROM Oral_Patient WHERE hz_Medical = ?"},
          {"收费记录", "条", kBillsOfDoctor},
          {"预约记录", "条", "SELECT count(*) FROM Oral_Reservation WHERE Reservation_Medical = ?"},
          {"加工记录", "条", "SELECT count(*) FROM Oral_Process WHERE Process_Medical = ? OR Process_TakeMan = ?"}},
         {}},
        {"Oral_ProcessUnit", "加工厂", "已用于",
         {{"加工记录", "条", "SELECT count(*) FROM Oral_Process WHERE Process_Unit = ?"}}, {}},
        {"Oral_ProcessObject", "加工对象", "已用于",
         {{"加工记录", "条", "SELECT count(*) FROM Oral_Process WHERE Process_object = ?"}}, {}},
        {"Oral_Color", "色号", "已用于",
         {{"加工记录", "条", "SELECT count(*) FROM Oral_Process WHERE Process_Color = ?"}}, {}},
        // Bill lines keep only the item's ID: its name would vanish from every statement.
        {"Oral_ChargeItem", "收费项目", "已用于",
         {{"收费明细", "条", "SELECT count(*) FROM Oral_Charge WHERE Charge_ID = ?"}}, {}},
    };
    return r;
}

const Rule *ruleFor(const QString &table)
{
    for (const Rule &r : rules())
        if (table.compare(QLatin1StringView(r.table), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

QVariantList idFor(const char *sql, qint64 id)
{
    const int marks = int(QByteArrayView(sql).count('?'));
    QVariantList v;
    for (int i = 0; i < marks; ++i)
        v << id;
    return v;
}

// "收费记录 3 条、预付款记录 1 条" for the uses that have rows; empty when none has.
QString countList(Database &db, const std::vector<Use> &uses, qint64 id)
{
    QStringList parts;
    for (const Use &u : uses) {
        const qint64 n = db.scalar(QString::fromUtf8(u.count), idFor(u.count, id)).toLongLong();
        if (n > 0)
            parts << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(u.what)).arg(n).arg(QString::fromUtf8(u.unit));
    }
    return parts.join(QStringLiteral("、"));
}

} // namespace

QString DeleteGuard::refusal(Database &db, const QString &table, qint64 id)
{
    const Rule *r = ruleFor(table);
    if (!r || r->blocking.empty())
        return {};
    const QString uses = countList(db, r->blocking, id);
    if (uses.isEmpty())
        return {};
    return QStringLiteral("该%1%2%3,不能删除!").arg(QString::fromUtf8(r->noun), QString::fromUtf8(r->verb), uses);
}

QString DeleteGuard::dependantsNote(Database &db, const QString &table, qint64 id)
{
    const Rule *r = ruleFor(table);
    if (!r || r->dependants.empty())
        return {};
    const QString goes = countList(db, r->dependants, id);
    if (goes.isEmpty())
        return {};
    return QStringLiteral("同时删除该%1的%2。").arg(QString::fromUtf8(r->noun), goes);
}

int DeleteGuard::deleteRow(Database &db, const QString &table, qint64 id)
{
    const TableDef *t = Schema::table(table);
    if (!t)
        throw DbError(QStringLiteral("未知的数据表: %1").arg(table));
    const Rule *r = ruleFor(t->name);
    Database::Transaction tx(db);
    // Taken before anything is counted: whoever writes rows naming it (a bill's save)
    // takes it too, so either that save has ended and its rows count, or it waits
    // and then finds the row gone.
    if (!db.lockRow(t->name, id)) {
        tx.commit();
        return 0;
    }
    int rows = 0;
    if (r) {
        // Asked again inside the transaction: a bill may have been saved since the question.
        const QString why = refusal(db, t->name, id);
        if (!why.isEmpty())
            throw DbError(why);
        for (const Use &u : r->dependants)
            rows += db.exec(QString::fromUtf8(u.remove), idFor(u.remove, id));
    }
    rows += db.deleteRow(t->name, id);
    tx.commit();
    return rows;
}

QString DeleteGuard::orphans(Database &db)
{
    struct Named {
        const char *what;
        const char *unit;
        const char *table;
        const char *column;
    };
    static const Named kPatientRows[] = {
        {"收费单", "张", "Oral_ChargeMain", "Patient_id"},
        {"收费明细", "条", "Oral_Charge", "Patient_id"},
        {"预付款记录", "条", "Oral_Ysk", "Hz_ID"},
    };
    // The IDs no patient has are the gaps between patients' IDs (and beyond both
    // ends): few, each one step along a column's index, where asking every row for
    // its patient took over half a second at a million bill lines.
    QStringList selects;
    for (int k = 0; k < 3; ++k)
        selects << QStringLiteral("SELECT %1 AS k, x.%2 AS pid, count(*) AS n FROM gaps JOIN %3 x ON x.%2 BETWEEN gaps.lo AND gaps.hi "
                                  "GROUP BY x.%2")
                       .arg(k)
                       .arg(QLatin1StringView(kPatientRows[k].column), QLatin1StringView(kPatientRows[k].table));
    QSqlQuery q = db.query(QStringLiteral("WITH gaps AS ("
                                          "SELECT ID + 1 AS lo, nxt - 1 AS hi FROM (SELECT ID, LEAD(ID) OVER (ORDER BY ID) AS nxt "
                                          "FROM Oral_Patient) g WHERE nxt > ID + 1 "
                                          "UNION ALL SELECT COALESCE(MAX(ID), 0) + 1, 9223372036854775807 FROM Oral_Patient "
                                          "UNION ALL SELECT -9223372036854775807, COALESCE(MIN(ID), 1) - 1 FROM Oral_Patient) ")
                           + selects.join(QStringLiteral(" UNION ALL ")));
    qint64 rows[3] = {0, 0, 0};
    QList<qint64> ids;
    while (q.next()) {
        rows[q.value(0).toInt()] += q.value(2).toLongLong();
        const qint64 id = q.value(1).toLongLong();
        if (!ids.contains(id))
            ids << id;
    }
    QStringList parts;
    for (int k = 0; k < 3; ++k)
        if (rows[k] > 0)
            parts << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(kPatientRows[k].what)).arg(rows[k]).arg(QString::fromUtf8(kPatientRows[k].unit));
    if (parts.isEmpty())
        return {};
    std::sort(ids.begin(), ids.end());
    QStringList shown;
    for (qint64 id : ids.mid(0, 10))
        shown << QString::number(id);
    if (ids.size() > 10)
        shown << QStringLiteral("…");
    return QStringLiteral("%1所属的患者已不存在(患者编号 %2)")
        .arg(parts.join(QStringLiteral("、")), shown.join(QStringLiteral("、")));
}
