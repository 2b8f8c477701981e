/*
 * Reads and edits the category tree and the one phrase row that belongs to each category.
 * Categories come as flat rows that buildTree nests; phrase text is reached through rowOf, which
 * turns a category id into the ID of its copy_info row. load and save both go through rowOf and
 * the fixed column list, so they agree on the row and on the names.
 */
#include "notation/PhraseSets.h"

#include "data/Database.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>

const QStringList &PhraseSets::columns()
{
    // These names go straight into the SELECT of load and decide which keys save accepts, so each
    // must be a real column of copy_info.
    static const QStringList list{
        QStringLiteral("患者主述_部位"), QStringLiteral("患者主述_性质"), QStringLiteral("患者主述_时间"),
        QStringLiteral("患者主述_其它"), QStringLiteral("检查_部位"),     QStringLiteral("检查_症状"),
        QStringLiteral("检查_诊法"),     QStringLiteral("检查_程度"),     QStringLiteral("诊断_内容"),
        QStringLiteral("诊断_内容2"),    QStringLiteral("治疗_备牙"),     QStringLiteral("治疗_药物"),
        QStringLiteral("治疗_充填"),     QStringLiteral("治疗_其它"),     QStringLiteral("医嘱内容"),
        QStringLiteral("治疗计划_1"),    QStringLiteral("治疗计划_2"),    QStringLiteral("治疗计划_3"),
        QStringLiteral("治疗计划_4"),    QStringLiteral("X光_1"),         QStringLiteral("X光_2"),
        QStringLiteral("X光_3"),         QStringLiteral("X光_4")};
    return list;
}

QList<PhraseSets::Node> PhraseSets::buildTree(const QList<Row> &rows)
{
    // Holds positions in rows, not ids, with -1 for the top. Rows with ids 3, 5 and 8, the last
    // two under 3, give -1, 0, 0; make(0) then lists 8 before 5.
    const QList<int> parent = TypeTreeParents(rows);
    QHash<int, QList<int>> children;
    for (int i = 0; i < rows.size(); ++i)
        children[parent.at(i)].append(i);
    // A std::function, because the lambda has to call itself. The recursion ends only because
    // TypeTreeParents returns no loops.
    std::function<QList<Node>(int)> make = [&](int p) {
        QList<int> kids = children.value(p);
        std::sort(kids.begin(), kids.end(), [&](int a, int b) { return rows.at(a).id > rows.at(b).id; });
        QList<Node> out;
        for (int k : kids)
            out.append({rows.at(k).id, rows.at(k).name, make(k)});
        return out;
    };
    return make(-1);
}

QList<PhraseSets::Row> PhraseSets::rows()
{
    QList<Row> out;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ID, TypeParentID, TypeName FROM JB_Type ORDER BY TypeParentID, ID"));
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString()});
    return out;
}

std::optional<qint64> PhraseSets::rowOf(qint64 tid)
{
    // min over no rows still yields one row holding NULL, hence the isNull test. Should a category
    // have several rows, the smallest ID is used each time.
    const QVariant id = m_db.scalar(QStringLiteral("SELECT min(ID) FROM copy_info WHERE tid=?"), {tid});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

QVariantMap PhraseSets::load(qint64 tid)
{
    QVariantMap out;
    const std::optional<qint64> id = rowOf(tid);
    // An empty map means no phrase row; a row without text gives all the columns with empty
    // strings instead.
    if (!id)
        return out;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT %1 FROM copy_info WHERE ID=?").arg(columns().join(u',')), {*id});
    if (q.next())
        for (int i = 0; i < columns().size(); ++i)
            out.insert(columns().at(i), q.value(i).isNull() ? QString() : q.value(i).toString());
    return out;
}

bool PhraseSets::addRow(qint64 tid)
{
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM copy_info WHERE tid=?"), {tid}).toLongLong() > 0)
        return false;
    m_db.insertRow(QStringLiteral("copy_info"), {{QStringLiteral("tid"), tid}});
    return true;
}

void PhraseSets::save(qint64 tid, const QVariantMap &values)
{
    // Covers both the insert of a missing row and the update, so a new row and its text are
    // committed together.
    Database::Transaction tx(m_db);
    std::optional<qint64> id = rowOf(tid);
    if (!id)
        id = m_db.insertRow(QStringLiteral("copy_info"), {{QStringLiteral("tid"), tid}});
    QVariantMap known;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (columns().contains(it.key()))
            known.insert(it.key(), it.value());
    // Without a known column there is nothing to set, but a row created above is still committed.
    if (!known.isEmpty())
        m_db.updateRow(QStringLiteral("copy_info"), *id, known);
    tx.commit();
}

qint64 PhraseSets::addCategory(qint64 parentId, const QString &name)
{
    return m_db.insertRow(QStringLiteral("JB_Type"), {{QStringLiteral("TypeParentID"), parentId}, {QStringLiteral("TypeName"), name}});
}

void PhraseSets::renameCategory(qint64 id, const QString &name)
{
    // The values are bound by position: name first, then id.
    m_db.exec(QStringLiteral("UPDATE JB_Type SET TypeName=? WHERE ID=?"), {name, id});
}

PhraseSets::DeleteResult PhraseSets::deleteCategory(qint64 id)
{
    // Even a phrase row without text, as addRow makes it, blocks the deletion. This test comes
    // first, so a category with both phrases and children reports InUse.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM copy_info WHERE tid=?"), {id}).toLongLong() > 0)
        return DeleteResult::InUse;
    // Deleting a parent would leave its children without one, and buildTree would then show them
    // at the top.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM JB_Type WHERE TypeParentID=?"), {id}).toLongLong() > 0)
        return DeleteResult::HasChildren;
    m_db.exec(QStringLiteral("DELETE FROM JB_Type WHERE ID=?"), {id});
    return DeleteResult::Deleted;
}
