/*
 * Turns groups and their members into a two-level tree and reads nodes back. Each node carries its
 * ID and a group flag in column 0, and the lookups go by these and not by depth, apart from find,
 * which goes by text.
 */
#include "users/GroupTree.h"

#include <QTreeWidget>

namespace GroupTree {

namespace {
constexpr int kIdRole = Qt::UserRole;
constexpr int kGroupRole = Qt::UserRole + 1; // true on group nodes
} // namespace

void fill(QTreeWidget *tree, const QList<UserGroups::Group> &groups)
{
    QList<QTreeWidgetItem *> items;
    for (const UserGroups::Group &g : groups) {
        auto *gi = new QTreeWidgetItem(QStringList{g.name});
        gi->setData(0, kIdRole, g.id);
        gi->setData(0, kGroupRole, true);
        for (const UserGroups::Member &m : g.members) {
            auto *mi = new QTreeWidgetItem(gi, QStringList{m.name});
            mi->setData(0, kIdRole, m.id);
            mi->setData(0, kGroupRole, false);
        }
        items << gi;
    }
    // The new items are complete before the old ones are deleted; the tree owns them once added.
    tree->clear();
    tree->addTopLevelItems(items);
    tree->expandAll();
}

bool isGroup(const QTreeWidgetItem *item)
{
    return item && item->data(0, kGroupRole).toBool();
}

qint64 idOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kIdRole).toLongLong() : -1;
}

qint64 groupOf(const QTreeWidgetItem *item)
{
    // Member 12 below group 3 gives 3; a null item falls through to -1.
    if (item && !isGroup(item))
        item = item->parent();
    return idOf(item);
}

QTreeWidgetItem *find(QTreeWidget *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace GroupTree
