#pragma once

#include "common/TypeTree.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class Database;

// Disease categories (JB_Type) and their phrase sets (copy_info: one row per
// category, each column a list of phrases, one per line). The rules of the
// maintenance window and of the phrase panels live here. Every statement binds
// its values; store errors come as DbError.
class PhraseSets {
public:
    explicit PhraseSets(Database &db) : m_db(db) {}

    static inline const QString kInUse = QStringLiteral("类别已在使用中,不能被删除!");
    static inline const QString kHasChildren = QStringLiteral("   存在下级分类,不能被删除!   ");
    static inline const QString kDeleted = QStringLiteral("      已经成功删除所选类别!     ");

    // The 23 phrase columns of copy_info.
    static const QStringList &columns();

    using Row = TypeTreeRow;
    struct Node {
        qint64 id = 0;
        QString name;
        QList<Node> children;
    };
    // The tree from the rows: siblings in descending order of id, whatever the
    // order of the rows. A row whose parent is missing (or that would close a
    // loop) stands at the top, so no category disappears from view.
    static QList<Node> buildTree(const QList<Row> &rows);
    QList<Row> rows();
    QList<Node> tree() { return buildTree(rows()); }

    // The category's phrase row: its ID, or nothing.
    std::optional<qint64> rowOf(qint64 tid);
    // Column → text of the category's phrase row (empty when it has none).
    QVariantMap load(qint64 tid);
    // Makes the category's empty phrase row; false (and nothing changes) when it has one.
    bool addRow(qint64 tid);
    // Writes the given columns of the category's phrase row.
    void save(qint64 tid, const QVariantMap &values);

    qint64 addCategory(qint64 parentId, const QString &name);
    void renameCategory(qint64 id, const QString &name);

    enum class DeleteResult { InUse, HasChildren, Deleted };
    DeleteResult deleteCategory(qint64 id);

private:
    Database &m_db;
};
