#pragma once

#include "common/FloatingPanel.h"
#include "common/TypeTree.h"

#include <QList>

struct AppContext;
class GridView;
class QLineEdit;
class QPushButton;
class QStyledItemDelegate;
class QTreeWidget;
class QTreeWidgetItem;
class RecordSet;

// The panel " 选择专业术语": the tree "术语分类" of term categories and the terms
// of the category chosen and every category below it; a double-click hands a
// term to the window. "修改专业术语数据" opens the terminology window.
class TermPickPanel : public FloatingPanel {
    Q_OBJECT
public:
    TermPickPanel(AppContext &ctx, QWidget *parent);
    // Reads the categories (again) and shows the panel.
    void open();
    // Lists the terms of a category of the tree.
    void showCategory(QTreeWidgetItem *item);

    QTreeWidget *tvType;
    GridView *grid;
    RecordSet *terms;
    QPushButton *btnMaintain;

signals:
    void termChosen(const QString &term);

private:
    void loadCategories();
    AppContext &m_ctx;
    QList<TypeTreeRow> m_categories;
};

namespace OrderMarks {
// Paints the rows of an order grid that are overdue (and not finished) in red,
// those due this week in dark orange.
void markDueRows(GridView *grid);
} // namespace OrderMarks
