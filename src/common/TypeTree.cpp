/*
 * Turns flat category rows into tree form: TypeTreeParents() gives each row the index of its
 * parent, and TypeTreeWalk() gathers the ids below one category. The first breaks loops in the
 * stored links, the second steps over ids it has seen.
 */
#include "common/TypeTree.h"

#include <QHash>
#include <QSet>

#include <functional>

QList<int> TypeTreeParents(const QList<TypeTreeRow> &rows)
{
    QHash<qint64, int> byId;
    // Of rows sharing an id, the first becomes the parent of their children.
    for (int i = 0; i < rows.size(); ++i)
        if (!byId.contains(rows.at(i).id))
            byId.insert(rows.at(i).id, i);
    QList<int> parent(rows.size(), -1);
    for (int i = 0; i < rows.size(); ++i) {
        const qint64 pid = rows.at(i).parent;
        if (pid == 0 || !byId.contains(pid))
            continue;
        const int p = byId.value(pid);
        // Refuse a loop: the new parent must not already hang below this row.
        bool loop = false;
        // Climbs the links accepted so far, which hold no loop, so it ends. With 1 under 2 and 2
        // under 1, the first row gets its parent and the second stays at the top.
        for (int a = p; a >= 0; a = parent.at(a))
            if (a == i) {
                loop = true;
                break;
            }
        if (!loop)
            parent[i] = p;
    }
    return parent;
}

QList<qint64> TypeTreeWalk(qint64 id, const QList<TypeTreeRow> &rows, TypeTreeBelow below)
{
    QHash<qint64, QList<qint64>> children;
    for (const TypeTreeRow &r : rows)
        if (r.id != r.parent)
            children[r.parent].append(r.id);
    QList<qint64> out{id};
    QSet<qint64> seen{id};
    std::function<void(qint64)> walk = [&](qint64 parent) {
        for (qint64 child : children.value(parent)) {
            if (seen.contains(child))
                continue;
            seen.insert(child);
            const bool leaf = children.value(child).isEmpty();
            if (leaf || below == TypeTreeBelow::Every)
                out.append(child);
            if (!leaf)
                walk(child);
        }
    };
    walk(id);
    return out;
}
