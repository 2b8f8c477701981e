/*
 * Stacks a tree view on two models, a table over the record set and a grouping layer above it, and
 * keeps a totals strip, the column widths and the current row in step with them. A new record set
 * or new columns reset the widths; later model, header and scroll signals ask for a fit, and many
 * requests end in one queued pass. The current row travels both ways between view and set, with
 * m_syncing stopping the grid's own move from being sent back. In the same way m_sizing marks
 * width changes made by the layout code, so they are not taken for the user's.
 */
#include "framework/GridView.h"

#include "framework/GridItemDelegate.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

// The totals line under the grid: one cell under each visible column, drawn at
// the column's position and width, so it stays aligned when columns are
// resized, moved, hidden or scrolled.
class GridFooter : public QWidget {
public:
    // Keeps no cell positions of its own. The signals connected here just ask for a repaint, and
    // paintEvent() reads the header and the totals afresh.
    GridFooter(QTreeView *view, GroupModel *model, QWidget *parent)
        : QWidget(parent), m_view(view), m_model(model)
    {
        // Set on the widget itself, so the height below, the painting and fitColumns(), which
        // measures totals with this font, agree.
        QFont f = font();
        f.setBold(true);
        setFont(f);
        setFixedHeight(fontMetrics().height() + 10);
        setAccessibleName(QStringLiteral("合计"));
        QHeaderView *h = view->header();
        connect(h, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
        connect(h, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
        connect(h, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
        connect(model, &GroupModel::totalsChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
        p.setPen(QColor(0xB0, 0xB0, 0xB0));
        p.drawLine(0, 0, width(), 0);
        QHeaderView *h = m_view->header();
        // The viewport starts after the view's frame; the footer is laid out flush with the view.
        const int x0 = m_view->viewport()->geometry().left() + m_view->geometry().left() - geometry().left();
        for (int logical = 0; logical < h->count(); ++logical) {
            if (h->isSectionHidden(logical))
                continue;
            const QString text = m_model->totalText(logical);
            // The header's viewport position already has the horizontal scroll taken off, so a
            // column scrolled out to the left gets an x left of the strip and is clipped.
            const int x = x0 + h->sectionViewportPosition(logical);
            const QRect cell(x, 1, h->sectionSize(logical), height() - 1);
            p.setPen(QColor(0xD0, 0xD0, 0xD0));
            // Drawn before the test for empty text, so a column without a total still shows its
            // divider.
            p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
            if (text.isEmpty())
                continue;
            p.setPen(palette().color(QPalette::WindowText));
            const Qt::Alignment a = m_model->sourceModel()->alignmentOf(logical);
            // The 4 pixels on each side are the 8 taken from the elide width. fitColumns() allows
            // 10 for the same text, which leaves a column fitted to its total 2 to spare.
            p.drawText(cell.adjusted(4, 0, -4, 0), int((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                       fontMetrics().elidedText(text, Qt::ElideRight, cell.width() - 8));
        }
    }

private:
    QTreeView *m_view;
    GroupModel *m_model;
};

// The order matters: setModel() creates the selection model and the header's sections, so the
// footer and the connections to both come after it.
GridView::GridView(QWidget *parent)
    : QWidget(parent), m_table(new RecordSetModel(this)), m_groups(new GroupModel(this)), m_view(new QTreeView(this))
{
    setObjectName(QStringLiteral("cxGridBrowse"));
    m_groups->setSourceModel(m_table);
    m_view->setObjectName(QStringLiteral("cxGridBrowseDBTableView1"));
    m_view->setAccessibleName(QStringLiteral("数据列表"));
    m_view->setModel(m_groups);
    m_view->setItemDelegate(new GridItemDelegate(m_view));
    // Lets the tree take one row's height for all instead of asking for each, so the delegate must
    // keep its rows equally tall.
    m_view->setUniformRowHeights(true);
    // A flat list shows no branch area; afterRegroup() switches decoration and indentation on when
    // there are groups.
    m_view->setRootIsDecorated(false);
    m_view->setIndentation(0);
    m_view->setAlternatingRowColors(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSortingEnabled(true);
    m_view->header()->setSortIndicatorShown(false);
    m_view->header()->setSectionsMovable(true);
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Sorting starts only when a header is clicked, not when the view first shows.
    m_view->header()->setSortIndicator(-1, Qt::AscendingOrder);

    m_footer = new GridFooter(m_view, m_groups, this);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_view, 1);
    lay->addWidget(m_footer);
    m_footer->setVisible(false);

    // While syncFromRecordSet() moves the cursor, m_syncing is set and the move is not sent back
    // to the set. Group and footer rows give -1 and leave the set's current row alone.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &cur) {
        if (m_syncing || !m_rs)
            return;
        const int r = m_groups->recordRow(cur);
        if (r < 0)
            return;
        if (!m_rs->setCurrentRow(r))
            syncFromRecordSet(); // the set is editing its row: the grid stays on it
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        const int r = m_groups->recordRow(i);
        if (r >= 0)
            emit recordDoubleClicked(r);
    });
    connect(m_groups, &GroupModel::regrouped, this, &GridView::afterRegroup);
    // Copies the visible flag of each declaration to the header, which is what painting, fitting
    // and isColumnVisible() ask.
    connect(m_table, &RecordSetModel::columnsChanged, this, [this] {
        for (int c = 0; c < m_table->columnCount(); ++c)
            m_view->header()->setSectionHidden(c, !m_table->column(c).visible);
        m_footer->update();
    });
    // Connected after setSortIndicator() above, so the mark stays hidden until the sort column or
    // order next changes. A shown mark makes its caption wider, hence the new fit.
    connect(m_view->header(), &QHeaderView::sortIndicatorChanged, this, [this] {
        m_view->header()->setSortIndicatorShown(true);
        scheduleFit();
    });
    // Resizes by applyColumnLayout() and fitColumns() run with m_sizing set and are passed over.
    // Others pin the column, and later fits leave its width as it is.
    connect(m_view->header(), &QHeaderView::sectionResized, this, [this](int logical) {
        if (!m_sizing)
            m_userSized.insert(logical);
    });
    connect(m_groups, &QAbstractItemModel::modelReset, this, &GridView::scheduleFit);
    connect(m_groups, &QAbstractItemModel::layoutChanged, this, &GridView::scheduleFit);
    connect(m_groups, &QAbstractItemModel::rowsInserted, this, &GridView::scheduleFit);
    connect(m_groups, &QAbstractItemModel::dataChanged, this, &GridView::scheduleFit);
    connect(m_groups, &GroupModel::totalsChanged, this, &GridView::scheduleFit);
    connect(m_view, &QTreeView::expanded, this, &GridView::scheduleFit);
    // The fit measures the rows on screen, so scrolling brings new texts to measure.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &GridView::scheduleFit);
}

GridView::~GridView() = default;

// The old set is cut off from the grid first, so it can no longer move the cursor. Null is
// allowed: currentRecord() then gives -1 and syncFromRecordSet() returns at once.
void GridView::setRecordSet(RecordSet *rs)
{
    if (m_rs)
        disconnect(m_rs, nullptr, this, nullptr);
    m_rs = rs;
    m_table->setRecordSet(rs);
    if (rs)
        connect(rs, &RecordSet::currentRowChanged, this, &GridView::syncFromRecordSet);
    applyColumnLayout();
    syncFromRecordSet();
}

// New declarations start the widths afresh, and widths the user had set are forgotten with the old
// columns.
void GridView::setColumns(const QList<GridColumn> &columns)
{
    m_table->setColumns(columns);
    applyColumnLayout();
}

// A declared width wins. Otherwise the width guessed from the type is raised to the caption's:
// with a "0" of 8 pixels and a caption text of 60, an integer column asks for 64, the caption for
// 84, and 84 is returned.
int GridView::defaultWidth(int column) const
{
    const GridColumn &c = m_table->column(column);
    if (c.width > 0)
        return c.width;
    const QFontMetrics fm = m_view->fontMetrics();
    const int caption = fm.horizontalAdvance(m_table->captionOf(column)) + 24;
    const int ch = fm.horizontalAdvance(QStringLiteral("0"));
    const int han = fm.horizontalAdvance(QStringLiteral("中"));
    int byType = 80;
    switch (m_table->typeOf(column)) {
    case ColumnType::AutoId:
    case ColumnType::Integer: byType = ch * 8; break;
    case ColumnType::Double: byType = ch * 10; break;
    case ColumnType::Bool: byType = han * 2 + 16; break;
    // Without a format, 11 digits wide; with one, its length plus one, but at least 10. A format
    // of 16 characters gives 17 digits, one of 4 gives 10.
    case ColumnType::DateTime: byType = ch * (c.format.isEmpty() ? 11 : qMax(10, int(c.format.size()) + 1)); break;
    case ColumnType::Memo:
    case ColumnType::Blob: byType = han * 12; break;
    case ColumnType::Text: {
        const int f = m_table->fieldOf(column);
        // Used when the column has no data field or no table declares a text column of that name.
        int size = 20;
        if (f >= 0 && m_rs) {
            const FieldDef &fd = m_rs->field(f);
            if (fd.kind == FieldDef::Kind::Data) {
                // The lookup goes by the field's name alone, so the first table with a text column
                // of that name settles the size.
                for (const TableDef &t : Schema::tables())
                    if (const ColumnDef *cd = t.column(fd.name); cd && cd->type == ColumnType::Text) {
                        size = cd->size;
                        break;
                    }
            }
        }
        // Half a Han character per declared character, held between 3 and 12 of them. With 14
        // pixels each, size 20 gives 152, size 50 is cut from 362 to 168, and size 4 is raised
        // from 40 to 42.
        byType = qBound(han * 3, han * size / 2 + 12, han * 12);
        break;
    }
    }
    return qMax(caption, byType);
}

void GridView::applyColumnLayout()
{
    // Widths by type need the fields; a set not yet open gets them at its first opening.
    m_widthsFromFields = m_rs && m_rs->fieldCount() > 0;
    QHeaderView *h = m_view->header();
    // Resizing and hiding sections emit sectionResized, which would otherwise enter these columns
    // in m_userSized.
    m_sizing = true;
    for (int c = 0; c < m_table->columnCount(); ++c) {
        h->resizeSection(c, defaultWidth(c));
        h->setSectionHidden(c, !m_table->column(c).visible);
    }
    m_sizing = false;
    m_userSized.clear();
    m_footer->update();
    scheduleFit();
}

// Sixteen Han characters in the given font, 224 pixels when one takes 14.
int GridView::textFitLimit(const QFontMetrics &fm) { return fm.horizontalAdvance(QStringLiteral("中")) * 16; }

// The first call queues one pass and later calls are dropped until it runs from the event loop.
// The flag is cleared before the fit, so a signal raised during it can queue another. With this as
// the context, a pass still queued when the grid is destroyed is discarded.
void GridView::scheduleFit()
{
    if (m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_fitPending = false;
        fitColumns();
    }, Qt::QueuedConnection);
}

// Takes the largest need per column from the rows on screen, the totals and the captions, then
// resizes. Normally columns only grow here; in fit-to-width mode they may shrink too, and
// shareWidth() evens them out to the view.
void GridView::fitColumns()
{
    QHeaderView *h = m_view->header();
    const int n = m_table->columnCount();
    // The lists below are indexed by model column, so a header with another number of sections is
    // left for a later pass.
    if (n == 0 || h->count() != n)
        return;
    const QFontMetrics fm = m_view->fontMetrics();
    // The style's focus margin plus one on both sides, and 2 more: a margin of 2 gives 2 * 3 + 2 =
    // 8.
    const int cellMargin = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 2;
    const int textLimit = textFitLimit(fm);
    // The tree indents the column at visual position 0, which changes when the user moves columns.
    const int firstColumn = h->logicalIndex(0);
    QList<int> need(n, 0);
    // Memo and blob texts are not measured, so those columns keep to their caption or present
    // width. The limit for text includes the margin: with a limit of 224, a text of 300 plus 8
    // needs 224, while a number of the same length needs 308.
    auto consider = [&](int c, const QString &text, const QFontMetrics &metrics, int extra) {
        if (text.isEmpty())
            return;
        const ColumnType type = m_table->typeOf(c);
        if (type == ColumnType::Memo || type == ColumnType::Blob)
            return;
        int w = metrics.horizontalAdvance(text) + extra;
        if (type == ColumnType::Text)
            w = qMin(w, textLimit);
        need[c] = qMax(need[c], w);
    };
    // The rows on screen: a person sees these, and a scroll brings the next ones here.
    const int bottom = m_view->viewport()->height();
    int shown = 0;
    // Starts at the top row on screen and stops below the viewport or after 200 rows. An empty
    // grid gives an invalid index and skips the loop.
    for (QModelIndex i = m_view->indexAt(QPoint(1, 1)); i.isValid() && shown < 200; i = m_view->indexBelow(i), ++shown) {
        if (m_view->visualRect(i).top() > bottom)
            break;
        if (m_groups->rowKind(i) == GroupModel::RowKind::Group)
            continue; // spans the row
        int depth = 0;
        for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
            ++depth;
        // Footer rows bring a bold font of their own, and measuring them with the view's font
        // would come out too narrow.
        const QVariant font = i.data(Qt::FontRole);
        const QFontMetrics rowFm = font.isValid() ? QFontMetrics(font.value<QFont>()) : fm;
        // Indentation takes width from the first column: in a list with one group level and 14
        // pixels per step, a data row has depth 1, plus 1 for the root decoration, so 28 are
        // added.
        for (int c = 0; c < n; ++c)
            if (!h->isSectionHidden(c))
                consider(c, i.siblingAtColumn(c).data().toString(), rowFm,
                         cellMargin + (c == firstColumn ? (depth + (m_view->rootIsDecorated() ? 1 : 0)) * m_view->indentation() : 0));
    }
    if (isFooterVisible()) {
        const QFontMetrics bold(m_footer->font());
        for (int c = 0; c < n; ++c)
            if (!h->isSectionHidden(c))
                consider(c, m_groups->totalText(c), bold, 10);
    }
    const int headerMargin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const int mark = h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + headerMargin;
    const QFontMetrics hfm = h->fontMetrics();
    QList<int> caption(n, 0);
    for (int c = 0; c < n; ++c)
        caption[c] = hfm.horizontalAdvance(m_table->captionOf(c)) + headerMargin
                     + (h->isSortIndicatorShown() && h->sortIndicatorSection() == c ? mark : 0);
    QList<int> width(n, 0);
    for (int c = 0; c < n; ++c) {
        if (h->isSectionHidden(c))
            continue;
        const int w = qMax(need[c], caption[c]);
        // A width set by the user stays. With a need of 90 and a present width of 120,
        // fit-to-width takes 90, the normal mode keeps 120, so columns do not jump back when
        // shorter rows scroll in.
        width[c] = m_userSized.contains(c) ? h->sectionSize(c) : m_fitToWidth ? w : qMax(w, h->sectionSize(c));
    }
    if (m_fitToWidth)
        shareWidth(width, caption);
    m_sizing = true;
    for (int c = 0; c < n; ++c)
        if (!h->isSectionHidden(c) && width[c] != h->sectionSize(c))
            h->resizeSection(c, width[c]);
    m_sizing = false;
}

// Only text and memo columns not sized by the user give or take width here; hidden ones have width
// 0 and are left out. The caption widths are the lower limit when shrinking.
void GridView::shareWidth(QList<int> &width, const QList<int> &caption) const
{
    const int room = m_view->viewport()->width();
    if (room <= 0)
        return;
    int total = 0;
    QList<int> words;
    for (int c = 0; c < width.size(); ++c) {
        total += width[c];
        const ColumnType t = m_table->typeOf(c);
        if (width[c] > 0 && (t == ColumnType::Text || t == ColumnType::Memo) && !m_userSized.contains(c))
            words << c;
    }
    if (words.isEmpty())
        return;
    if (total < room) {
        width[words.last()] += room - total; // the last word column takes what is left
        return;
    }
    // Too wide: the widest word columns give up width first, not below their captions.
    for (int excess = total - room; excess > 0;) {
        int widest = -1;
        for (int c : words)
            if (width[c] > caption[c] && (widest < 0 || width[c] > width[widest]))
                widest = c;
        // The word columns are all down to their captions; what excess is left stays, as the other
        // columns are not narrowed.
        if (widest < 0)
            return;
        // Steps of at most 8 let columns of similar width shrink together. With room 300, an
        // integer column of 50 and texts of 200 and 100 with captions of 40, the excess is 50: the
        // widest gives six times 8, then 2, and ends at 150.
        const int give = qMin(excess, qMax(1, qMin(width[widest] - caption[widest], 8)));
        width[widest] -= give;
        excess -= give;
    }
}

// Switching it off keeps the present widths, and from then on fits only widen columns.
void GridView::setFitToWidth(bool fit)
{
    m_fitToWidth = fit;
    m_view->setHorizontalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    scheduleFit();
}

void GridView::resizeEvent(QResizeEvent *event)
{
    // The shared widths come from the viewport's width and must follow it; the normal mode does
    // not read that width.
    QWidget::resizeEvent(event);
    if (m_fitToWidth)
        scheduleFit();
}

void GridView::groupBy(const QString &field)
{
    const int c = m_table->columnOfField(field);
    // A field without a column clears the grouping instead of keeping the old one.
    setGroupColumns(c >= 0 ? QList<int>{c} : QList<int>{});
}

void GridView::setGroupColumns(const QList<int> &columns)
{
    m_groups->setGroupColumns(columns);
}

// Marks group rows at every level so that their text runs across the columns. The tree forgets
// these marks on a model reset, so they are set again after each regroup.
void GridView::spanGroupRows(const QModelIndex &parent)
{
    const int n = m_groups->rowCount(parent);
    for (int r = 0; r < n; ++r) {
        const QModelIndex i = m_groups->index(r, 0, parent);
        if (m_groups->rowKind(i) != GroupModel::RowKind::Group)
            return; // groups come first; the rest are rows or a footer
        m_view->setFirstColumnSpanned(r, parent, true);
        spanGroupRows(i);
    }
}

void GridView::afterRegroup()
{
    // The set got its fields only after the layout was made, so the widths guessed without them
    // are replaced once.
    if (!m_widthsFromFields && m_rs && m_rs->fieldCount() > 0)
        applyColumnLayout();
    const bool grouped = m_groups->isGrouped();
    m_view->setRootIsDecorated(grouped);
    m_view->setIndentation(grouped ? 14 : 0);
    if (grouped) {
        // Sorting ends here too, so the spans and the expansion are restored for the newly built
        // groups.
        spanGroupRows({});
        if (m_expand)
            m_view->expandAll();
    }
    syncFromRecordSet();
}

void GridView::expandAll() { m_view->expandAll(); }

void GridView::collapseAll() { m_view->collapseAll(); }

void GridView::setFooterVisible(bool visible) { m_footer->setVisible(visible); }

// isHidden() tells the footer's own state, so the answer is right even before the window is shown,
// when isVisible() would still be false.
bool GridView::isFooterVisible() const { return !m_footer->isHidden(); }

void GridView::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_table->columnCount())
        return;
    m_table->setColumnVisible(column, visible);
}

bool GridView::isColumnVisible(int column) const
{
    return column >= 0 && column < m_table->columnCount() && !m_view->header()->isSectionHidden(column);
}

// Walks the on-screen positions and maps each to its model column: columns dragged into the order
// 2, 0, 1 with column 0 hidden give 2, 1.
QList<int> GridView::visibleColumns() const
{
    QList<int> out;
    QHeaderView *h = m_view->header();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

int GridView::columnWidth(int column) const { return m_view->header()->sectionSize(column); }

int GridView::currentRecord() const { return m_rs ? m_rs->currentRow() : -1; }

void GridView::syncFromRecordSet()
{
    if (!m_rs)
        return;
    const int row = m_rs->currentRow();
    // Keeps the cursor in its column; without a current index the column is -1 and becomes 0.
    const int col = qMax(0, m_view->currentIndex().column());
    // A long flat list shows only its first rows, and indexOfRecord() gives nothing for a record
    // beyond them, so the rows are fetched first.
    m_groups->fetchRecord(row);
    const QModelIndex idx = m_groups->indexOfRecord(row, col);
    m_syncing = true;
    if (idx.isValid()) {
        // Opens the groups round the record, even in a grid whose groups start collapsed, so the
        // current row can be seen.
        for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
            if (!m_view->isExpanded(p))
                m_view->expand(p);
        m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(idx);
    } else if (row < 0) {
        m_view->selectionModel()->clearSelection();
    }
    m_syncing = false;
}
