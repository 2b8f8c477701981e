#pragma once

#include "framework/RecordSetModel.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <memory>
#include <vector>

// The rows of a RecordSetModel as the grid shows them: flat, or grouped by one
// or more columns into a tree of group rows, each group ending in a footer row
// with its summaries (count, sum, label) under the columns. Sorting keeps the
// groups. Totals over all rows are given per column for the footer under the
// grid. Money sums are exact to the fen (summed in whole hundredths).
class GroupModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class RowKind { Data, Group, Footer };
    enum Role { RowKindRole = Qt::UserRole + 10, RecordRowRole, LevelRole };

    explicit GroupModel(QObject *parent = nullptr);
    ~GroupModel() override;

    void setSourceModel(RecordSetModel *model);
    RecordSetModel *sourceModel() const { return m_source; }

    // Columns of the source model, outermost group first; empty: no grouping.
    void setGroupColumns(const QList<int> &columns);
    QList<int> groupColumns() const { return m_groupColumns; }
    bool isGrouped() const { return !m_groupColumns.isEmpty(); }
    // Group footers are shown when some column has a group summary and they are not switched off.
    void setGroupFootersVisible(bool visible);
    bool groupFootersVisible() const { return m_footersVisible; }
    bool hasGroupSummaries() const { return m_hasGroupSummaries; }

    RowKind rowKind(const QModelIndex &index) const;
    int recordRow(const QModelIndex &index) const; // -1 for group and footer rows
    // Invalid for a record not shown yet (see fetchMore): fetchRecord() first.
    QModelIndex indexOfRecord(int record, int column = 0) const;
    // Makes the view's rows reach the record (a flat list shows its rows as they are scrolled to).
    void fetchRecord(int record);
    QString groupText(const QModelIndex &index) const;
    int groupRecordCount(const QModelIndex &index) const;

    bool hasTotals() const;
    QString totalText(int column) const;

    // Every line with all groups expanded, in display order: printing and export.
    struct Line {
        RowKind kind;
        int level;      // nesting depth of the line (0 at the top)
        int record;     // Data lines
        const void *node; // Group and Footer lines
    };
    std::vector<Line> lines() const;
    QString lineGroupText(const Line &line) const;
    QString lineFooterText(const Line &line, int column) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    // A flat list gives the view its rows a screenful at first and more as the
    // user scrolls on, so that a new search or a list of a million rows costs
    // the view only the rows it shows. Grouped lists are given whole.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

signals:
    void totalsChanged();
    void regrouped(); // the tree was rebuilt (grouping, sorting or new rows)

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;      // the group a Group index stands for
    Node *parentNodeOf(const QModelIndex &index) const; // the group holding the index
    int childCount(const Node *n) const;
    bool hasFooter(const Node *n) const;
    bool computeHasGroupSummaries() const;
    void rebuild();
    void rebuildNow(bool keepShown = false);
    bool isFlat() const;
    // The records under a group: a flat list in the source's order lists them
    // without a table (row r is record r), which a search of a million rows
    // would otherwise rebuild at every keystroke.
    int recordCount(const Node *n) const;
    int recordAt(const Node *n, int pos) const;
    void computeSummaries(Node *n);
    void recomputeSummaries();
    void sortRecords(std::vector<int> &records) const;
    QString summaryText(const Node *n, int column, bool group) const;
    void collect(const Node *n, int level, std::vector<Line> &out) const;
    void onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    QPointer<RecordSetModel> m_source;
    QList<int> m_groupColumns;
    bool m_footersVisible = true;
    bool m_hasGroupSummaries = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::unique_ptr<Node> m_root;
    std::vector<Node *> m_leafOf; // record -> the group listing it
    std::vector<int> m_posOf;     // record -> its row under that group
    bool m_appending = false;     // rows joining the end of a flat, unsorted list
    int m_appendShown = 0;        // the rows shown once they have joined
    int m_flatShown = 0;          // flat lists: the records given to the view so far
    bool m_identity = false;      // flat and unsorted: record r is row r, no tables kept
    int m_identityCount = 0;
};
