#pragma once

#include "framework/GridColumn.h"
#include "framework/GroupModel.h"
#include "framework/RecordSet.h"
#include "framework/RecordSetModel.h"

#include <QPointer>
#include <QSet>
#include <QTreeView>
#include <QWidget>

class GridFooter;

// The one grid of the program: a read-only view of a RecordSet through declared
// columns, grouping by any columns with group rows and footers, a bold totals
// footer aligned under the columns, expand and collapse, column visibility and
// header sorting. The current row of the grid and of the RecordSet follow each
// other; while the set is editing, the grid cannot move away from its row.
class GridView : public QWidget {
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    void setRecordSet(RecordSet *rs);
    RecordSet *recordSet() const { return m_rs; }
    void setColumns(const QList<GridColumn> &columns);

    RecordSetModel *tableModel() const { return m_table; }
    GroupModel *groupModel() const { return m_groups; }
    QTreeView *view() const { return m_view; }

    // Grouping by columns of the grid (outermost first); fields are looked up in
    // the declared columns, never used as SQL.
    void groupBy(const QString &field);
    void setGroupColumns(const QList<int> &columns);
    void ungroup() { setGroupColumns({}); }
    bool isGrouped() const { return m_groups->isGrouped(); }
    // Groups made from now on start expanded (the default) or collapsed.
    void setExpandGroups(bool expand) { m_expand = expand; }
    void expandAll();
    void collapseAll();
    // An "展开/折叠" box's toggle: every group open or closed.
    void setAllExpanded(bool expanded) { expanded ? expandAll() : collapseAll(); }
    void setGroupFootersVisible(bool visible) { m_groups->setGroupFootersVisible(visible); }

    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    QString footerText(int column) const { return m_groups->totalText(column); }

    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    int columnCount() const { return m_table->columnCount(); }
    // Columns as the user sees them: visible ones in their on-screen order.
    QList<int> visibleColumns() const;
    int columnWidth(int column) const;

    // A narrow list (a side panel, a statement) shows all its columns without
    // scrolling: word columns give up width, down to their captions, so that
    // numbers and dates stay whole inside the view.
    void setFitToWidth(bool fit);

    // Widest text a word column grows to; longer words are elided, numbers,
    // dates and footers never are.
    static int textFitLimit(const QFontMetrics &fm);

    // The RecordSet row shown at an index, -1 for group and footer rows.
    int recordAt(const QModelIndex &index) const { return m_groups->recordRow(index); }
    int currentRecord() const;

signals:
    void recordDoubleClicked(int record);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncFromRecordSet();
    void afterRegroup();
    void spanGroupRows(const QModelIndex &parent);
    void applyColumnLayout();
    int defaultWidth(int column) const;
    // Columns grow to the values, footers and captions on screen (not past a
    // column the user sized himself); coalesced, as rows come in batches.
    void scheduleFit();
    void fitColumns();
    void shareWidth(QList<int> &width, const QList<int> &caption) const;

    QPointer<RecordSet> m_rs;
    RecordSetModel *m_table;
    GroupModel *m_groups;
    QTreeView *m_view;
    GridFooter *m_footer;
    bool m_expand = true;
    bool m_syncing = false;
    bool m_widthsFromFields = false;
    bool m_sizing = false;
    bool m_fitPending = false;
    bool m_fitToWidth = false;
    QSet<int> m_userSized;
};
