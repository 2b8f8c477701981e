/*
 * Lets the user pick a term by category and colours order rows by how urgent they are. open()
 * reads the categories into m_categories and the tree; showCategory() then builds the grid's query
 * from the chosen item and that same list, and a double-click on a row emits termChosen. The
 * category id kept under Qt::UserRole ties tree, query and selection together. The due marks are
 * independent of the panel: a delegate looks up the row's due state while the cell is painted.
 */
#include "denture/ProcessPanels.h"

#include "common/AppContext.h"
#include "common/WindowRoutines.h"
#include "denture/ProcessOrders.h"
#include "framework/GridItemDelegate.h"
#include "framework/GridView.h"
#include "framework/RecordSet.h"
#include "notation/TermDictionary.h"
#include "notation/TfmZySy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

// --- the term panel ----------------------------------------------------------------

TermPickPanel::TermPickPanel(AppContext &ctx, QWidget *parent)
    : FloatingPanel(QStringLiteral(" 选择专业术语"), parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("pnlTerms"));
    auto *row = new QHBoxLayout;
    tvType = Named(new QTreeWidget(this), QStringLiteral("tvType"), QStringLiteral("术语分类"));
    tvType->setHeaderLabel(QStringLiteral("术语分类"));
    tvType->setMinimumWidth(150);
    row->addWidget(tvType);

    terms = new RecordSet(ctx, this);
    terms->addLookupField(QStringLiteral("typeName"), QStringLiteral("type_id"), QStringLiteral("Oral_Description_Type"),
                          QStringLiteral("ID"), QStringLiteral("Shop_TypeName"), QStringLiteral("术语分类"));
    grid = Named(new GridView(this), QStringLiteral("grdTerms"), QStringLiteral("专业术语"));
    grid->setRecordSet(terms);
    grid->setColumns({GridColumn(QStringLiteral("typeName"), QStringLiteral("术语分类")).wide(90),
                      GridColumn(QStringLiteral("type_Description"), QStringLiteral("专业术语")).wide(220)});
    grid->setMinimumSize(330, 280);
    row->addWidget(grid, 1);
    body()->addLayout(row, 1);

    btnMaintain = Named(new QPushButton(QStringLiteral("修改专业术语数据"), this), QStringLiteral("btnMaintainTerms"),
                        QStringLiteral("修改专业术语数据"));
    // In a dialog, Enter would press an auto-default button and so open the terminology window by
    // accident.
    btnMaintain->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnMaintain);
    body()->addLayout(buttons);

    connect(tvType, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { showCategory(item); });
    // Expanding a branch also makes it current, which lists its terms through the connection
    // above.
    connect(tvType, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        tvType->setCurrentItem(item);
    });
    // A negative record number means the double-click hit no record, so no term is sent.
    connect(grid, &GridView::recordDoubleClicked, this, [this](int record) {
        if (record >= 0)
            emit termChosen(terms->value(record, QStringLiteral("type_Description")).toString());
    });
    connect(btnMaintain, &QPushButton::clicked, this, [this] {
        TfmZySy::openWindow(m_ctx, window());
        // Categories and terms may have changed there.
        QTreeWidgetItem *current = tvType->currentItem();
        // The id is remembered instead of the item, because loadCategories() refills the tree. It
        // stays invalid when nothing was selected, and the search below is then skipped.
        const QVariant id = current ? current->data(0, Qt::UserRole) : QVariant();
        loadCategories();
        if (id.isValid())
            for (QTreeWidgetItemIterator it(tvType); *it; ++it)
                if ((*it)->data(0, Qt::UserRole) == id) {
                    tvType->setCurrentItem(*it);
                    break;
                }
        // Called explicitly because the terms may differ even if the category is the same. It does
        // nothing when the refilled tree has no current item.
        showCategory(tvType->currentItem());
    });
}

void TermPickPanel::loadCategories()
{
    try {
        // A failed read leaves an empty list, so the tree is emptied too and doesn't go on showing
        // categories that m_categories lacks.
        m_categories = TermDictionary(m_ctx.db).categories();
    } catch (const DbError &e) {
        m_ctx.prompter.ShowMessage(e.message());
        m_categories.clear();
    }
    // Keeps showCategory() from running on a half-filled tree. The expansion below is silenced as
    // well, so callers have to call showCategory() themselves afterwards.
    const QSignalBlocker block(tvType);
    FillTypeTree(tvType, m_categories);
    if (QTreeWidgetItem *first = tvType->topLevelItem(0))
        first->setExpanded(true);
}

void TermPickPanel::open()
{
    loadCategories();
    if (tvType->topLevelItemCount() > 0 && !tvType->currentItem())
        tvType->setCurrentItem(tvType->topLevelItem(0));
    // Needed when an item was already current: no selection signal comes then, and the grid would
    // stay as it was.
    showCategory(tvType->currentItem());
    popUp();
    raise();
}

void TermPickPanel::showCategory(QTreeWidgetItem *item)
{
    // Without an item, as in an empty tree, the grid keeps its previous content.
    if (!item)
        return;
    const ProcessOrders::Statement s =
        ProcessOrders::termsOf(item->data(0, Qt::UserRole).toLongLong(), item->text(0), m_categories);
    terms->setSql(s.sql, s.values);
    try {
        terms->open();
    } catch (const DbError &e) {
        m_ctx.prompter.ShowMessage(e.message());
    }
}

// --- due marks ----------------------------------------------------------------------

namespace {

class DueRowDelegate : public GridItemDelegate {
public:
    DueRowDelegate(GridView *grid) : GridItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The defaults must be filled in first; run later, they would overwrite the colour set
        // below.
        QStyledItemDelegate::initStyleOption(option, index);
        const int record = m_grid->recordAt(index);
        RecordSet *rs = m_grid->recordSet();
        // Order lists without the due field, and cells that belong to no record, keep their normal
        // look.
        if (record < 0 || !rs || !rs->hasField(ProcessOrders::kDueState))
            return;
        const QString state = rs->value(record, ProcessOrders::kDueState).toString();
        QColor colour;
        // The field holds the display text, so both comparisons go through dueText() and keep
        // matching if the wording changes.
        if (state == ProcessOrders::dueText(ProcessOrders::Due::Overdue))
            colour = QColor(0xC0, 0x00, 0x00);
        else if (state == ProcessOrders::dueText(ProcessOrders::Due::ThisWeek))
            colour = QColor(0xB3, 0x5C, 0x00);
        // The colour is still invalid for any other state, which leaves the text colour alone.
        if (colour.isValid())
            option->palette.setColor(QPalette::Text, colour);
    }

private:
    // Not owned; it is read at every paint, so it has to outlive the delegate.
    GridView *m_grid;
};

} // namespace

void OrderMarks::markDueRows(GridView *grid)
{
    grid->view()->setItemDelegate(new DueRowDelegate(grid));
}
