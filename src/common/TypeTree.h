#pragma once

#include <QList>
#include <QString>

// One row of a category table that forms a tree (Oral_Description_Type,
// JB_Type, ...): its ID, its parent's ID (0 at the top) and its name.
struct TypeTreeRow {
    qint64 id = 0;
    qint64 parent = 0;
    QString name;
};

// Each row's parent as an index into rows, or -1 for the top level. A row whose
// parent is 0, missing, or would close a loop stands at the top, so no row is
// ever dropped from a tree built on it.
QList<int> TypeTreeParents(const QList<TypeTreeRow> &rows);

// What a walk below a category gives besides the category itself.
enum class TypeTreeBelow {
    Every,      // every category below it, at any depth
    LeavesOnly, // only those with no children of their own; the ones in between are passed through
};

// The category id first, then the categories below it depth first, children in
// list order. Each row comes at most once, so a loop in the stored tree ends the
// walk instead of hanging it.
QList<qint64> TypeTreeWalk(qint64 id, const QList<TypeTreeRow> &rows, TypeTreeBelow below);
