#pragma once

#include "users/UserGroups.h"

class QTreeWidget;
class QTreeWidgetItem;

// The group trees of the permission and assignment windows: a node per group
// with its members below, each holding its row's ID.
namespace GroupTree {

// Replaces the tree's nodes with groups, fully expanded.
void fill(QTreeWidget *tree, const QList<UserGroups::Group> &groups);

bool isGroup(const QTreeWidgetItem *item);
qint64 idOf(const QTreeWidgetItem *item);
// Group of a node (its own for a group, its parent's for a member); -1 for none.
qint64 groupOf(const QTreeWidgetItem *item);
// The first node (group or member) shown exactly as name; null for none.
QTreeWidgetItem *find(QTreeWidget *tree, const QString &name);

} // namespace GroupTree
