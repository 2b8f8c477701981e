/*
 * Arranges the source table's rows as a tree of groups, data rows and footers for the view, and as
 * a plain list of lines through lines(). Records keep their source row numbers throughout: sorting
 * and grouping order lists of these numbers in Nodes, while m_leafOf and m_posOf lead from a
 * record back to its place. An index carries the Node it lies in, so a rebuild invalidates indexes
 * and must run between reset or layout signals. An ungrouped, unsorted list sets m_identity and
 * keeps no lists, as row and record are the same. Flat lists show m_flatShown rows and grow on
 * demand, but counts and sums cover all records.
 */
#include "framework/GroupModel.h"

#include <QBrush>
#include <QCollator>
#include <QHash>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <algorithm>
#include <deque>

// One group, or the root for the whole list. A node owns its subgroups, and parent points back
// without owning. It holds either groups or records, not both; in identity mode the root holds
// neither.
struct GroupModel::Node {
    Node *parent = nullptr;
    int rowInParent = 0;
    int level = 0;   // 0 for the root; a group of level l groups by groupColumns[l - 1]
    int column = -1; // source column of the grouping
    QVariant key;
    std::vector<std::unique_ptr<Node>> groups;
    std::vector<int> records; // only in the innermost groups (or the root when flat)
    // Records at any depth below this node, not just its direct children.
    int count = 0;
    // Whole numbers add up without rounding drift: 12.50 and 3.25 are kept as 1250 + 325 = 1575.
    // Columns without a sum stay 0.
    std::vector<qint64> sums; // per source column, in hundredths
};

namespace {

// Rows a flat list gives the view at first and at least each time it asks for more.
constexpr int kFetchStep = 200;

// Values made comparable once: numbers, dates and yes/no as numbers, the rest
// as text: where the set holds it (no copy), else in owned.
struct SortKey {
    // Nulls are equal to each other and lower than any value, see compareKeys().
    bool null = true;
    bool numeric = false;
    double number = 0;
    // May point into owned. QString keeps its characters on the heap, so the view stays valid when
    // the key is moved.
    QStringView text;
    QString owned;
};

SortKey sortKey(const QVariant &v, ColumnType type)
{
    SortKey k;
    if (!v.isValid() || v.isNull())
        return k;
    k.null = false;
    switch (type) {
    case ColumnType::AutoId:
    case ColumnType::Integer:
    case ColumnType::Double:
    case ColumnType::Bool:
        k.numeric = true;
        k.number = v.toDouble();
        break;
    case ColumnType::DateTime: {
        // Calendar arithmetic, not time-zone conversion: local date/times compare as written.
        const QDateTime dt = v.toDateTime();
        k.numeric = true;
        // Milliseconds counted from the Julian day: the next day is 86400000 more, one second
        // later 1000 more. The totals for present-day dates stay well within what a double holds
        // exactly.
        k.number = double(dt.date().toJulianDay()) * 86400000.0 + dt.time().msecsSinceStartOfDay();
        break;
    }
    case ColumnType::Blob:
        k.owned = QString::fromUtf8(v.toByteArray());
        k.text = k.owned;
        break;
    default:
        k.owned = v.toString();
        k.text = k.owned;
        break;
    }
    return k;
}

// The key of one cell; a text the set holds is compared where it lies.
SortKey cellKey(const RecordSetModel &m, int row, int column, ColumnType type)
{
    SortKey k;
    // When no text can be viewed in place, the cell goes through its raw value, which also settles
    // whether it is null.
    if (m.textView(row, column, k.text)) {
        k.null = false;
        return k;
    }
    return sortKey(m.rawValue(row, column), type);
}

// Keys of one column for every record. Texts are ranked once per distinct value in
// Chinese collation order (pinyin), so sorting and grouping compare numbers.
std::vector<SortKey> columnKeys(const RecordSetModel &m, int column)
{
    const int n = m.rowCount();
    const ColumnType type = m.typeOf(column);
    std::vector<SortKey> keys(static_cast<size_t>(n));
    const bool text = type == ColumnType::Text || type == ColumnType::Memo || type == ColumnType::Blob;
    if (!text) {
        for (int r = 0; r < n; ++r)
            keys[size_t(r)] = sortKey(m.rawValue(r, column), type);
        return keys;
    }
    // Keyed by views of the distinct texts held here, which stay where they are.
    QHash<QStringView, int> index;
    std::deque<QString> distinct;
    // For each record the position of its text in distinct. Nulls stay at -1, and the last loop
    // skips them, so their keys keep the default null.
    std::vector<int> valueOf(static_cast<size_t>(n), -1);
    for (int r = 0; r < n; ++r) {
        const SortKey k = cellKey(m, r, column, type);
        if (k.null)
            continue;
        auto it = index.constFind(k.text);
        if (it == index.cend()) {
            distinct.push_back(k.text.toString());
            it = index.insert(QStringView(distinct.back()), int(distinct.size()) - 1);
        }
        valueOf[size_t(r)] = *it;
    }
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    // Digits within texts compare as numbers, so "2" comes before "10".
    collator.setNumericMode(true);
    std::vector<QCollatorSortKey> sortKeys;
    // Collation keys are made once per distinct text, which keeps the many comparisons of the sort
    // cheap.
    sortKeys.reserve(distinct.size());
    for (const QString &s : distinct)
        sortKeys.push_back(collator.sortKey(s));
    std::vector<int> order(distinct.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = sortKeys[size_t(a)].compare(sortKeys[size_t(b)]);
        // Different texts that the collator holds equal are told apart by their characters.
        // Without this their order would be open and equal-looking texts could land anywhere
        // beside each other.
        return c != 0 ? c < 0 : distinct[size_t(a)] < distinct[size_t(b)];
    });
    // Turns the order round, from place to text into text to place. Distinct texts "c", "a", "b"
    // give the order 1, 2, 0 and the ranks 2, 0, 1.
    std::vector<int> rank(distinct.size());
    for (size_t i = 0; i < order.size(); ++i)
        rank[size_t(order[i])] = int(i);
    for (int r = 0; r < n; ++r)
        if (valueOf[size_t(r)] >= 0) {
            SortKey &k = keys[size_t(r)];
            k.null = false;
            k.numeric = true;
            k.number = rank[size_t(valueOf[size_t(r)])];
        }
    return keys;
}

// Both keys must come from the same column, as a alone decides between number and text. Text keys
// compare by character code; texts ranked by columnKeys() arrive here as numbers.
int compareKeys(const SortKey &a, const SortKey &b)
{
    if (a.null || b.null)
        return a.null == b.null ? 0 : (a.null ? -1 : 1);
    if (a.numeric)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    return a.text.compare(b.text);
}

} // namespace

GroupModel::GroupModel(QObject *parent) : QAbstractItemModel(parent), m_root(std::make_unique<Node>()) {}

GroupModel::~GroupModel() = default;

void GroupModel::setSourceModel(RecordSetModel *model)
{
    beginResetModel();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = model;
    if (model) {
        // Changes other than an append to an unsorted flat list become a full reset. It opens
        // before the source changes and closes after the rebuild, so the view does not read a tree
        // that disagrees with the source.
        auto begin = [this] { beginResetModel(); };
        auto end = [this] {
            rebuildNow();
            endResetModel();
            emit totalsChanged();
            emit regrouped();
        };
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, begin);
        connect(model, &QAbstractItemModel::modelReset, this, end);
        // Rows joining the end of a flat list (a list still being read, a new
        // row) are inserted, not a reset: the view keeps its place and selection.
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first, int last) {
            // Only in identity mode is the place of a new row known without sorting, and only when
            // it joins at the end.
            m_appending = m_identity && first == m_identityCount;
            if (!m_appending) {
                beginResetModel();
                return;
            }
            // The view sees the new rows only while it is shown less than a first screenful.
            m_appendShown = std::max(m_flatShown, std::min(last + 1, kFetchStep));
            // With 150 rows shown of 150 and 100 more joining, 200 are to be shown, and rows 150
            // to 199 are inserted. With 400 already shown nothing is inserted; the new records
            // only raise the count, and fetchMore() brings them later.
            if (m_appendShown > m_flatShown)
                beginInsertRows({}, m_flatShown, m_appendShown - 1);
        });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this, end](const QModelIndex &, int first, int last) {
            if (!m_appending) {
                end();
                return;
            }
            m_appending = false;
            Node *root = m_root.get();
            const int cols = m_source->columnCount();
            root->sums.resize(size_t(cols), 0);
            // Raised before endInsertRows(), since rowKind() uses it to tell data rows from a
            // footer when the view reads the new rows.
            m_identityCount = last + 1;
            root->count = m_identityCount;
            // Only the new rows are added to the sums, so a list read in batches is not summed
            // from its start each time.
            for (int c = 0; c < cols; ++c) {
                const GridColumn &gc = m_source->column(c);
                if (gc.footer.kind == GridSummary::Kind::Sum || gc.group.kind == GridSummary::Kind::Sum)
                    for (int r = first; r <= last; ++r)
                        root->sums[size_t(c)] += GridFormat::toHundredths(m_source->rawValue(r, c));
            }
            if (m_appendShown > m_flatShown) {
                m_flatShown = m_appendShown;
                endInsertRows();
            }
            emit totalsChanged();
        });
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
        connect(model, &QAbstractItemModel::rowsRemoved, this, end);
        connect(model, &QAbstractItemModel::dataChanged, this, &GroupModel::onSourceDataChanged);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
        connect(model, &RecordSetModel::columnsChanged, this, [this] {
            // The first group summary to appear, or the last to go, adds or removes footer rows,
            // which needs a rebuild. Otherwise the rows stay and only the figures are worked out
            // again.
            if (m_hasGroupSummaries != computeHasGroupSummaries()) {
                rebuild();
                return;
            }
            recomputeSummaries();
            emit totalsChanged();
        });
    }
    rebuildNow();
    endResetModel();
    emit totalsChanged();
}

// Drops columns out of range and repeated ones: 2, 2, 9 in a table of five columns becomes 2. If
// nothing changes in the end there is no reset, and the view keeps its place and open groups.
void GroupModel::setGroupColumns(const QList<int> &columns)
{
    QList<int> valid;
    for (int c : columns)
        if (m_source && c >= 0 && c < m_source->columnCount() && !valid.contains(c))
            valid << c;
    if (valid == m_groupColumns)
        return;
    m_groupColumns = valid;
    rebuild();
}

void GroupModel::setGroupFootersVisible(bool visible)
{
    if (visible == m_footersVisible)
        return;
    m_footersVisible = visible;
    // Footers are rows of the tree, so showing or hiding them changes row counts.
    rebuild();
}

bool GroupModel::computeHasGroupSummaries() const
{
    if (!m_source)
        return false;
    for (const GridColumn &c : m_source->columns())
        if (!c.group.isNone())
            return true;
    return false;
}

bool GroupModel::hasTotals() const
{
    if (!m_source)
        return false;
    for (const GridColumn &c : m_source->columns())
        if (!c.footer.isNone())
            return true;
    return false;
}

// Reports a layout change rather than a reset, so the view can keep its current row. The records
// behind the persistent indexes are noted before the rebuild, because it destroys the Nodes those
// indexes point to. A negative column stands for the source's own order.
void GroupModel::sort(int column, Qt::SortOrder order)
{
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    emit layoutAboutToBeChanged();
    // Persistent indexes (the current row) are re-mapped by record.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> records;
    records.reserve(size_t(before.size()));
    for (const QModelIndex &i : before)
        records.push_back(recordRow(i));
    rebuildNow(true);
    QModelIndexList after;
    // Group and footer rows have no record, so their indexes become invalid, as do those of
    // records beyond the rows shown. The regrouped signal below lets the view set up its groups
    // again.
    for (int i = 0; i < before.size(); ++i)
        after << (records[size_t(i)] >= 0 ? indexOfRecord(records[size_t(i)], before.at(i).column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged();
    emit regrouped();
}

void GroupModel::rebuild()
{
    beginResetModel();
    rebuildNow();
    endResetModel();
    emit totalsChanged();
    emit regrouped();
}

void GroupModel::sortRecords(std::vector<int> &records) const
{
    if (m_sortColumn < 0 || !m_source || m_sortColumn >= m_source->columnCount())
        return;
    const ColumnType type = m_source->typeOf(m_sortColumn);
    // Indexed by record number, not by place in the list, so the comparison finds a key without a
    // search.
    std::vector<SortKey> keys(size_t(m_source->rowCount()));
    for (int r : records)
        keys[size_t(r)] = cellKey(*m_source, r, m_sortColumn, type);
    const bool desc = m_sortOrder == Qt::DescendingOrder;
    // Stable, and descending order swaps the comparison instead of reversing the result, so equal
    // records keep their source order both ways. Nulls come first ascending and last descending.
    std::stable_sort(records.begin(), records.end(), [&](int a, int b) {
        const int c = compareKeys(keys[size_t(a)], keys[size_t(b)]);
        return desc ? c > 0 : c < 0;
    });
}

// Replaces the whole tree, so the caller must have opened a reset or a layout change. With
// keepShown a flat list goes on showing at least as many rows as before, as far as it has them.
void GroupModel::rebuildNow(bool keepShown)
{
    const int shownBefore = m_flatShown;
    m_identity = false;
    m_identityCount = 0;
    m_hasGroupSummaries = computeHasGroupSummaries();
    m_root = std::make_unique<Node>();
    const int n = m_source ? m_source->rowCount() : 0;
    m_leafOf.clear();
    m_posOf.clear();
    m_flatShown = 0;
    if (!m_source)
        return;
    if (m_groupColumns.isEmpty() && m_sortColumn < 0) {
        m_identity = true;
        m_identityCount = n;
        // With 1000 records and 600 shown before, keepShown gives 600 and a plain rebuild 200.
        m_flatShown = std::min(n, keepShown ? std::max(shownBefore, kFetchStep) : kFetchStep);
        computeSummaries(m_root.get());
        return;
    }
    m_leafOf.assign(size_t(n), nullptr);
    m_posOf.assign(size_t(n), -1);
    std::vector<int> records(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        records[size_t(i)] = i;
    // Done before grouping: the stable sorts below leave this order intact inside the innermost
    // groups.
    sortRecords(records);

    // One level at a time: a stable sort by the level's key keeps the order
    // within each group, then runs of equal keys become the groups.
    std::vector<Node *> current{m_root.get()};
    // Runs parallel to current: parts[p] holds the records of the node current[p].
    std::vector<std::vector<int>> parts{std::move(records)};
    for (int level = 0; level < m_groupColumns.size(); ++level) {
        const int col = m_groupColumns.at(level);
        // A grouping column follows the sort direction only when it is the sort column itself; the
        // other levels ascend.
        const bool desc = col == m_sortColumn && m_sortOrder == Qt::DescendingOrder;
        const std::vector<SortKey> keys = columnKeys(*m_source, col);
        std::vector<Node *> nextNodes;
        std::vector<std::vector<int>> nextParts;
        for (size_t p = 0; p < current.size(); ++p) {
            std::vector<int> &recs = parts[p];
            std::stable_sort(recs.begin(), recs.end(), [&](int a, int b) {
                const int c = compareKeys(keys[size_t(a)], keys[size_t(b)]);
                return desc ? c > 0 : c < 0;
            });
            Node *parent = current[p];
            size_t i = 0;
            // Keys 1, 1, 2 give the runs 0 to 1 and 2 to 2, so two groups. Null keys are equal and
            // share one group.
            while (i < recs.size()) {
                size_t j = i + 1;
                while (j < recs.size() && compareKeys(keys[size_t(recs[i])], keys[size_t(recs[j])]) == 0)
                    ++j;
                auto g = std::make_unique<Node>();
                g->parent = parent;
                g->rowInParent = int(parent->groups.size());
                g->level = level + 1;
                g->column = col;
                g->key = m_source->rawValue(recs[i], col);
                // The plain pointer stays good after the move below, which hands over ownership
                // but does not move the Node.
                nextNodes.push_back(g.get());
                nextParts.emplace_back(recs.begin() + qsizetype(i), recs.begin() + qsizetype(j));
                parent->groups.push_back(std::move(g));
                i = j;
            }
        }
        current = std::move(nextNodes);
        parts = std::move(nextParts);
    }
    // Without grouping the loop above does not run, and the root itself is the one leaf holding
    // all the sorted records.
    for (size_t p = 0; p < current.size(); ++p) {
        Node *leaf = current[p];
        leaf->records = std::move(parts[p]);
        for (size_t i = 0; i < leaf->records.size(); ++i) {
            m_leafOf[size_t(leaf->records[i])] = leaf;
            m_posOf[size_t(leaf->records[i])] = int(i);
        }
    }
    // Zero for a grouped tree, which shows its rows in full and does not use m_flatShown.
    const int flatRows = isFlat() ? recordCount(m_root.get()) : 0;
    m_flatShown = std::min(flatRows, keepShown ? std::max(shownBefore, kFetchStep) : kFetchStep);
    computeSummaries(m_root.get());
}

bool GroupModel::isFlat() const { return m_groupColumns.isEmpty() && m_root->groups.empty(); }

// With recordAt() below, hides identity mode from the callers: the root then has no list, and its
// count and record numbers are taken straight from the source order.
int GroupModel::recordCount(const Node *n) const
{
    return n == m_root.get() && m_identity ? m_identityCount : int(n->records.size());
}

int GroupModel::recordAt(const Node *n, int pos) const
{
    return n == m_root.get() && m_identity ? pos : n->records[size_t(pos)];
}

bool GroupModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && isFlat() && m_flatShown < recordCount(m_root.get());
}

void GroupModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Twice as many each time: a long scroll costs the view a few layouts, not one per screen.
    const int shown = std::min(recordCount(m_root.get()), m_flatShown + std::max(kFetchStep, m_flatShown));
    // The last row is inclusive, hence the - 1. A list of 1000 goes from 200 to 400, 800 and then
    // 1000.
    beginInsertRows({}, m_flatShown, shown - 1);
    m_flatShown = shown;
    endInsertRows();
}

// Extends a flat list until the record has an index. Grouped trees need nothing, as their rows are
// there from the start.
void GroupModel::fetchRecord(int record)
{
    if (record < 0 || !isFlat())
        return;
    int pos = record;
    if (!m_identity) {
        if (size_t(record) >= m_leafOf.size() || m_leafOf[size_t(record)] != m_root.get())
            return;
        // In a sorted list the place counts, not the record number: record 7 may stand at row 950.
        pos = m_posOf[size_t(record)];
    } else if (record >= m_identityCount) {
        return;
    }
    if (pos < m_flatShown)
        return;
    // Up to the record and a screenful beyond it.
    const int shown = std::min(recordCount(m_root.get()), pos + 1 + kFetchStep);
    // For place 950 in a list of 5000 with 200 shown, shown becomes 1151 and rows 200 to 1150 are
    // inserted.
    beginInsertRows({}, m_flatShown, shown - 1);
    m_flatShown = shown;
    endInsertRows();
}

// Works from the leaves up: cells are read only in the innermost nodes, and outer nodes add the
// counts and sums of their groups. It assigns afresh, so it can run again on an existing tree.
void GroupModel::computeSummaries(Node *n)
{
    const int cols = m_source ? m_source->columnCount() : 0;
    n->sums.assign(size_t(cols), 0);
    std::vector<int> sumCols;
    for (int c = 0; c < cols; ++c) {
        const GridColumn &gc = m_source->column(c);
        // Group footers and the totals line share one sum per column, so either of them asking is
        // enough.
        if (gc.footer.kind == GridSummary::Kind::Sum || gc.group.kind == GridSummary::Kind::Sum)
            sumCols.push_back(c);
    }
    if (n->groups.empty()) {
        n->count = recordCount(n);
        for (int c : sumCols) {
            qint64 s = 0;
            for (int i = 0; i < n->count; ++i)
                s += GridFormat::toHundredths(m_source->rawValue(recordAt(n, i), c));
            n->sums[size_t(c)] = s;
        }
        return;
    }
    n->count = 0;
    for (auto &g : n->groups) {
        computeSummaries(g.get());
        n->count += g->count;
        for (int c : sumCols)
            n->sums[size_t(c)] += g->sums[size_t(c)];
    }
}

void GroupModel::recomputeSummaries() { computeSummaries(m_root.get()); }

void GroupModel::onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!topLeft.isValid())
        return;
    // A new value in a grouping or sort column may move its row, so the tree is built anew. Other
    // columns only change figures, and the rows stay in place.
    for (int c = topLeft.column(); c <= bottomRight.column(); ++c)
        if (m_groupColumns.contains(c) || c == m_sortColumn) {
            rebuild();
            return;
        }
    recomputeSummaries();
    const int last = columnCount() - 1;
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex i = indexOfRecord(r);
        // Records of a flat list not yet shown have no index and nothing to repaint.
        if (!i.isValid())
            continue;
        emit dataChanged(i, i.siblingAtColumn(last));
        // The footers of the groups holding the row show new sums.
        for (Node *g = m_identity ? nullptr : m_leafOf[size_t(r)]; g && g != m_root.get(); g = g->parent)
            if (hasFooter(g)) {
                // The footer is the last child of its group, and like other children it carries
                // the group as its pointer.
                const QModelIndex f = createIndex(childCount(g) - 1, 0, g);
                emit dataChanged(f, f.siblingAtColumn(last));
            }
    }
    emit totalsChanged();
}

// The root has no footer row; its totals are read through totalText().
bool GroupModel::hasFooter(const Node *n) const
{
    return n != m_root.get() && m_footersVisible && m_hasGroupSummaries;
}

int GroupModel::childCount(const Node *n) const
{
    // The rows shown, not the records held; canFetchMore() reports the difference to the view.
    if (n == m_root.get() && isFlat())
        return m_flatShown;
    const int base = n->groups.empty() ? recordCount(n) : int(n->groups.size());
    return base + (hasFooter(n) ? 1 : 0);
}

// The Node an index lies in. nodeOf() below gives the Node the row itself stands for.
GroupModel::Node *GroupModel::parentNodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

GroupModel::Node *GroupModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return m_root.get();
    Node *p = parentNodeOf(index);
    if (!p->groups.empty() && index.row() < int(p->groups.size()))
        return p->groups[size_t(index.row())].get();
    // Data and footer rows have no Node of their own, and null here makes rowCount() give 0 for
    // them.
    return nullptr;
}

GroupModel::RowKind GroupModel::rowKind(const QModelIndex &index) const
{
    const Node *p = parentNodeOf(index);
    if (!p->groups.empty())
        return index.row() < int(p->groups.size()) ? RowKind::Group : RowKind::Footer;
    // Compared with the records held, not the rows shown, so a partly shown flat list has no
    // footer kind by mistake.
    return index.row() < recordCount(p) ? RowKind::Data : RowKind::Footer;
}

int GroupModel::recordRow(const QModelIndex &index) const
{
    // An index of another model carries a pointer that is not a Node, so it must be turned away
    // before parentNodeOf() reads it.
    if (!index.isValid() || index.model() != this)
        return -1;
    const Node *p = parentNodeOf(index);
    if (p->groups.empty() && index.row() < recordCount(p))
        return recordAt(p, index.row());
    return -1;
}

// The reverse of recordRow(). Records out of range or beyond the shown rows of a flat list give an
// invalid index, which callers have to test.
QModelIndex GroupModel::indexOfRecord(int record, int column) const
{
    if (m_identity)
        return record >= 0 && record < m_flatShown ? createIndex(record, column, m_root.get()) : QModelIndex();
    if (record < 0 || size_t(record) >= m_leafOf.size() || !m_leafOf[size_t(record)])
        return {};
    if (m_leafOf[size_t(record)] == m_root.get() && isFlat() && m_posOf[size_t(record)] >= m_flatShown)
        return {};
    return createIndex(m_posOf[size_t(record)], column, m_leafOf[size_t(record)]);
}

QString GroupModel::groupText(const QModelIndex &index) const
{
    const Node *g = nodeOf(index);
    if (!g || g == m_root.get())
        return {};
    // Three records with the value Paris under the caption City read "City : Paris  (3条)". The
    // count is filled in before the parts are joined, so a "%1" inside a caption or value stays as
    // it is.
    const QString value = GridFormat::text(g->key, m_source->typeOf(g->column), m_source->column(g->column).format);
    return m_source->captionOf(g->column) + QStringLiteral(" : ") + (value.isEmpty() ? QStringLiteral("(空)") : value)
         + QStringLiteral("  (%1条)").arg(g->count);
}

int GroupModel::groupRecordCount(const QModelIndex &index) const
{
    // An invalid index stands for the root and gives the count of the whole list.
    const Node *g = nodeOf(index);
    return g ? g->count : 0;
}

QString GroupModel::summaryText(const Node *n, int column, bool group) const
{
    if (!m_source || column < 0 || column >= m_source->columnCount())
        return {};
    const GridColumn &c = m_source->column(column);
    // One column may declare different summaries for group footers and for the totals line; count
    // and sums of the Node serve both.
    const GridSummary &s = group ? c.group : c.footer;
    switch (s.kind) {
    case GridSummary::Kind::None: return {};
    case GridSummary::Kind::Label: return s.prefix;
    case GridSummary::Kind::Count: return s.prefix + QString::number(n->count);
    case GridSummary::Kind::Sum:
        return s.prefix + GridFormat::sumText(n->sums[size_t(column)], m_source->typeOf(column), c.format);
    }
    return {};
}

QString GroupModel::totalText(int column) const { return summaryText(m_root.get(), column, false); }

QModelIndex GroupModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 has children, the usual rule for tree models, and rowCount() keeps to it as
    // well.
    if (row < 0 || column < 0 || column >= columnCount() || (parent.isValid() && parent.column() != 0))
        return {};
    Node *p = nodeOf(parent);
    if (!p || row >= childCount(p))
        return {};
    return createIndex(row, column, p);
}

QModelIndex GroupModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const Node *p = parentNodeOf(child);
    if (p == m_root.get() || !p->parent)
        return {};
    // The parent's own index carries the Node above it, and rowInParent gives its row without a
    // search.
    return createIndex(p->rowInParent, 0, p->parent);
}

int GroupModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Node *n = nodeOf(parent);
    return n ? childCount(n) : 0;
}

int GroupModel::columnCount(const QModelIndex &) const { return m_source ? m_source->columnCount() : 0; }

bool GroupModel::hasChildren(const QModelIndex &parent) const { return rowCount(parent) > 0; }

QVariant GroupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_source)
        return {};
    const RowKind kind = rowKind(index);
    if (role == RowKindRole)
        return int(kind);
    // The level of the Node the row lies in: outermost groups give 0, and the rows inside them 1.
    if (role == LevelRole)
        return parentNodeOf(index)->level;
    switch (kind) {
    case RowKind::Data: {
        const int r = recordRow(index);
        if (role == RecordRowRole)
            return r;
        // Other roles go to the source under the record's row, so a data cell looks the same
        // sorted, grouped or flat.
        return m_source->data(m_source->index(r, index.column()), role);
    }
    case RowKind::Group:
        // The text sits in column 0 alone, as the view lets that cell span the row.
        if (role == Qt::DisplayRole)
            return index.column() == 0 ? groupText(index) : QString();
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        if (role == Qt::BackgroundRole)
            return QBrush(QColor(0xE8, 0xEE, 0xF7));
        if (role == RecordRowRole)
            return -1;
        return {};
    case RowKind::Footer:
        // The Node a footer lies in is the group it sums up.
        if (role == Qt::DisplayRole)
            return summaryText(parentNodeOf(index), index.column(), true);
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        if (role == Qt::BackgroundRole)
            return QBrush(QColor(0xF4, 0xF4, 0xF4));
        if (role == Qt::TextAlignmentRole)
            return int(m_source->alignmentOf(index.column()));
        if (role == RecordRowRole)
            return -1;
        return {};
    }
    return {};
}

QVariant GroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_source ? m_source->headerData(section, orientation, role) : QVariant();
}

Qt::ItemFlags GroupModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    switch (rowKind(index)) {
    case RowKind::Data: return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    case RowKind::Group: return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Footers cannot be selected, while group rows can, so the cursor may rest on a row without a
    // record.
    case RowKind::Footer: return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    }
    return Qt::NoItemFlags;
}

// Goes depth first, so a group's line comes before its content and its footer after it. With one
// grouping level the group is at level 0, and its rows and footer are at level 1.
void GroupModel::collect(const Node *n, int level, std::vector<Line> &out) const
{
    if (n->groups.empty()) {
        for (int i = 0, count = recordCount(n); i < count; ++i)
            out.push_back({RowKind::Data, level, recordAt(n, i), nullptr});
    } else {
        for (const auto &g : n->groups) {
            out.push_back({RowKind::Group, level, -1, g.get()});
            collect(g.get(), level + 1, out);
        }
    }
    if (hasFooter(n))
        out.push_back({RowKind::Footer, level, -1, n});
}

// Lists all records, including those the view has not fetched or has collapsed. The lines point
// into the tree, so they must be used before the next rebuild.
std::vector<GroupModel::Line> GroupModel::lines() const
{
    std::vector<Line> out;
    out.reserve(size_t(m_identity ? m_identityCount : int(m_leafOf.size())) + 16);
    collect(m_root.get(), 0, out);
    return out;
}

QString GroupModel::lineGroupText(const Line &line) const
{
    if (line.kind != RowKind::Group)
        return {};
    const Node *g = static_cast<const Node *>(line.node);
    // Makes the index the view would use for this group, so both show the same text.
    return groupText(createIndex(g->rowInParent, 0, g->parent));
}

QString GroupModel::lineFooterText(const Line &line, int column) const
{
    if (line.kind != RowKind::Footer)
        return {};
    return summaryText(static_cast<const Node *>(line.node), column, true);
}
