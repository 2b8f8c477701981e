#include "common/TypeTree.h"

#include <QHash>

QList<int> TypeTreeParents(const QList<TypeTreeRow> &rows)
{
    QHash<qint64, int> byId;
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
