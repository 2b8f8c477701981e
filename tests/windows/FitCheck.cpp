/*
 * Walks the visible widgets of a window and collects, as readable lines, the texts that do not fit
 * their place and the controls that assistive technology would announce badly. For each kind of
 * widget a Checker method works out how many pixels the text needs and how many it has, and cut
 * records the shortfall. What a widget has is limited by shownPart, so a text hidden by the edge
 * of a parent counts as cut too. Sizes are read from the live layout and style, so the window must
 * be shown and laid out before problems is called. An empty list means that nothing was found.
 */
#include "FitCheck.h"

#include "framework/GridView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>

namespace {

// Turns a caption with mnemonics into the text on screen. A doubled ampersand stands for a real
// one, so it is parked as \x01 while the single ones are removed: "R&&D &List" becomes "R&D List".
QString plain(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// The width of the longest line, since line breaks in a caption stack the text and do not widen
// it. An empty text gives 0.
int widest(const QFontMetrics &fm, const QString &text)
{
    int w = 0;
    for (const QString &line : text.split(u'\n'))
        w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

// Falls back to the class name, so that a widget without an object name can still be traced in the
// report.
QString where(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The part of w not hidden by its ancestors, in w's coordinates.
QRect shownPart(const QWidget *w)
{
    QRect r = w->rect();
    for (const QWidget *p = w; p && !p->isWindow(); p = p->parentWidget()) {
        const QWidget *up = p->parentWidget();
        if (!up)
            break;
        // The ancestor's area in w's own coordinates. For a widget at x = 80, 50 wide, in a parent
        // 100 wide, it runs from -80 to 19, which leaves 20 px of the widget. Each ancestor up to
        // the window can only shrink the result; it ends up empty when nothing shows.
        const QRect upRect(w->mapFrom(up, QPoint(0, 0)), up->size());
        r &= upRect;
    }
    return r;
}

// Numbers, money and dates are never cut; words in a long column may be.
bool isValueText(const QString &text)
{
    // Accepts "1,234.50", "35%", "2024-1-5 10:30" and "08:30". Only one leading sign is allowed,
    // so "-¥5" counts as words. The expression is static because it is used for each cell, and
    // compiling it every time would be slow.
    static const QRegularExpression value(QStringLiteral(R"(^[-+¥￥]?[\d,]*\.?\d+%?$|^\d{4}[-/.]\d{1,2}[-/.]\d{1,2}( \d{1,2}:\d{2}(:\d{2})?)?$|^\d{1,2}:\d{2}$)"));
    return value.match(text.trimmed()).hasMatch();
}

class Checker {
public:
    // Gathered over all the widgets of one run; the methods only append.
    QStringList found;

    void cut(const QWidget *w, const QString &what, const QString &text, int need, int have)
    {
        found << QStringLiteral("%1 %2 \"%3\" needs %4 px, has %5").arg(where(w), what, text).arg(need).arg(have);
    }

    void label(QLabel *l)
    {
        // Wrapped text goes on in the next line and a picture has no text width, so neither can be
        // measured here.
        if (l->text().isEmpty() || l->wordWrap() || !l->pixmap().isNull())
            return;
        int need;
        // An ampersand marks a mnemonic only in a label with a buddy; elsewhere it is shown and
        // has to be measured.
        const QString text = l->buddy() ? plain(l->text()) : l->text();
        if (Qt::mightBeRichText(text) && l->textFormat() != Qt::PlainText) {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            // The default margin of a document would be added to the width and report labels that
            // do fit.
            doc.setDocumentMargin(0);
            doc.setHtml(text);
            need = int(std::ceil(doc.idealWidth()));
        } else {
            need = widest(l->fontMetrics(), text);
        }
        // The frame takes its share of the shown part as well. A label 100 wide with 96 inside its
        // frame, of which 60 are shown, has min(96, 60 - 4) = 56 px, less the margin on both
        // sides.
        const int have = qMin(l->contentsRect().width(), shownPart(l).width() - (l->width() - l->contentsRect().width())) - 2 * l->margin();
        if (need > have)
            cut(l, QStringLiteral("label"), text, need, have);
    }

    void button(QAbstractButton *b)
    {
        const QString text = plain(b->text());
        if (text.isEmpty())
            return;
        const QFontMetrics fm = b->fontMetrics();
        int need = widest(fm, text);
        int have = shownPart(b).width();
        // The style knows how much room an indicator or a frame takes, so the branches below ask
        // it for the contents area. Tool buttons get a fixed allowance instead.
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        if (qobject_cast<QCheckBox *>(b)) {
            have = qMin(have, b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b).width());
        } else if (qobject_cast<QRadioButton *>(b)) {
            have = qMin(have, b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b).width());
        } else if (auto *tb = qobject_cast<QToolButton *>(b)) {
            // The text is set but not drawn in this style, so it cannot be cut.
            if (tb->toolButtonStyle() == Qt::ToolButtonIconOnly)
                return;
            if (tb->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !tb->icon().isNull())
                need += tb->iconSize().width() + 4;
            have -= 6;
        } else {
            if (!b->icon().isNull())
                need += b->iconSize().width() + 4;
            have = qMin(have, b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width());
        }
        if (need > have)
            cut(b, QStringLiteral("button"), text, need, have);
    }

    // A number or a date in a box, or a box only to read, is shown whole.
    void lineEdit(QLineEdit *e)
    {
        const QString text = e->text();
        // Free text in an editable box may be longer than the box, because the user can move
        // through it. Hidden passwords are skipped.
        if (text.isEmpty() || e->echoMode() != QLineEdit::Normal || !(e->isReadOnly() || isValueText(text)))
            return;
        // The inner edit of a combo or spin box belongs to that control and is not judged by
        // itself.
        if (qobject_cast<QComboBox *>(e->parentWidget()) || qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
            return;
        const QMargins tm = e->textMargins();
        const int need = e->fontMetrics().horizontalAdvance(text) + tm.left() + tm.right() + 6;
        const int have = qMin(e->width(), shownPart(e).width());
        if (need > have)
            cut(e, QStringLiteral("box"), text, need, have);
    }

    void groupBox(QGroupBox *g)
    {
        const QString text = plain(g->title());
        if (text.isEmpty())
            return;
        QFont f = g->font();
        // A checkable group draws its box before the title, hence the extra width.
        const int need = QFontMetrics(f).horizontalAdvance(text) + (g->isCheckable() ? 20 : 0);
        const int have = shownPart(g).width() - 8;
        if (need > have)
            cut(g, QStringLiteral("group title"), text, need, have);
    }

    void tabBar(QTabBar *t)
    {
        const int shown = shownPart(t).width();
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabVisible(i))
                continue;
            const QRect r = t->tabRect(i);
            if (t->shape() == QTabBar::RoundedWest || t->shape() == QTabBar::RoundedEast || t->shape() == QTabBar::TriangularWest
                || t->shape() == QTabBar::TriangularEast)
                continue; // written across: its length is the tab's height
            const int need = t->fontMetrics().horizontalAdvance(plain(t->tabText(i))) + t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t);
            // One pixel of rounding is forgiven. A tab can be too narrow or run off the bar: at x
            // = 80, 60 wide, in a bar showing 100, it is reported as having 20 px.
            if (r.width() + 1 < need || r.right() > shown)
                cut(t, QStringLiteral("tab"), plain(t->tabText(i)), need, qMin(r.width(), shown - r.left()));
        }
    }

    void header(QAbstractItemView *v, QHeaderView *h)
    {
        if (h->isHidden() || !h->model())
            return;
        const QFontMetrics fm = h->fontMetrics();
        const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const int viewport = v->viewport()->width();
        const bool scrolls = v->horizontalScrollBar()->isVisible();
        for (int logical = 0; logical < h->count(); ++logical) {
            // A section this narrow is treated as squeezed away on purpose, like a hidden one.
            if (h->isSectionHidden(logical) || h->sectionSize(logical) <= 4)
                continue;
            const QString text = h->model()->headerData(logical, Qt::Horizontal).toString();
            int need = widest(fm, text) + margin;
            // The sort arrow shares the section with the text, but only in the column that is
            // sorted.
            if (h->isSortIndicatorShown() && h->sortIndicatorSection() == logical)
                need += h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + margin / 2;
            // Relative to the viewport. A column at 250, 100 wide, in a viewport of 300 without a
            // scroll bar has only 50 px left.
            const int x = h->sectionViewportPosition(logical);
            int have = h->sectionSize(logical);
            // A column that runs off a grid that cannot scroll is cut at the edge.
            if (!scrolls && x < viewport && x + have > viewport)
                have = viewport - x;
            if (!text.isEmpty() && need > have)
                cut(v, QStringLiteral("header"), text, need, have);
        }
    }

    void cells(QAbstractItemView *v, QHeaderView *h)
    {
        QAbstractItemModel *m = v->model();
        if (!m || !h || h->isHidden())
            return;
        const int height = v->viewport()->height();
        const QFontMetrics fm = v->fontMetrics();
        const int margin = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
        // The program's grid also keeps whole the words that fit its limit.
        auto *grid = qobject_cast<GridView *>(v->parentWidget());
        int checked = 0;
        // Steps down the rows on screen by asking what lies at each height, so it works for tables
        // and trees alike and never touches rows out of sight. Sixty rows are the limit, to keep
        // large grids quick.
        for (int y = 2; y < height && checked < 60; ++checked) {
            // Invalid below the last row, which ends the walk.
            const QModelIndex row = v->indexAt(QPoint(2, y));
            if (!row.isValid())
                break;
            const QRect rowRect = v->visualRect(row);
            for (int logical = 0; logical < h->count(); ++logical) {
                if (h->isSectionHidden(logical))
                    continue;
                const QModelIndex cell = row.siblingAtColumn(logical);
                const QString text = cell.data(Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                // Words are checked only in the program's own grid, and only if they fit its
                // limit; longer ones may be cut. Memo and blob columns are left out altogether.
                if (!isValueText(text)) {
                    if (!grid || fm.horizontalAdvance(text) + margin > GridView::textFitLimit(fm))
                        continue;
                    const ColumnType type = grid->tableModel()->typeOf(logical);
                    if (type == ColumnType::Memo || type == ColumnType::Blob)
                        continue;
                }
                const QRect r = v->visualRect(cell);
                if (r.width() <= 4 || r.height() <= 0)
                    continue; // spanned by a group row, or a column squeezed away
                const int need = fm.horizontalAdvance(text) + margin;
                const int have = r.width();
                // A cell that starts to the right of the viewport is not on screen, so its width
                // is not judged.
                if (need > have && r.left() < v->viewport()->width())
                    cut(v, QStringLiteral("cell"), text, need, have);
            }
            // Two pixels into the next row: after a row ending at 19 the next probe is at 21. Rows
            // of different heights are handled as well.
            y = rowRect.bottom() + 2;
        }
    }

    void footer(GridView *g)
    {
        if (!g->isFooterVisible())
            return;
        QFont f = g->font();
        // Measured in bold, which is usually wider than the grid's normal font.
        f.setBold(true);
        const QFontMetrics fm(f);
        QHeaderView *h = g->view()->header();
        const int viewport = g->view()->viewport()->width();
        for (int c : g->visibleColumns()) {
            const QString text = g->footerText(c);
            if (text.isEmpty())
                continue;
            const int x = h->sectionViewportPosition(c);
            const int have = h->sectionSize(c) - 8;
            const int need = fm.horizontalAdvance(text);
            if (x < viewport && need > have)
                cut(g, QStringLiteral("footer"), text, need, have);
        }
    }

    void name(QWidget *w)
    {
        // Parts of a composite control are named by the control.
        for (QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
            if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QTabBar *>(p))
                return;
        // The controls a user works with must have a name. A header is an item view by class but
        // is not operated like one, so it is left out.
        const bool operated = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
                              || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTextEdit *>(w)
                              || qobject_cast<QPlainTextEdit *>(w)
                              || (qobject_cast<QAbstractItemView *>(w) && !qobject_cast<QHeaderView *>(w));
        auto *label = qobject_cast<QLabel *>(w);
        if (!operated && !label)
            return;
        if (qobject_cast<QAbstractButton *>(w) && w->parentWidget() && qobject_cast<QAbstractScrollArea *>(w->parentWidget()))
            return; // a view's corner button
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        // Without an accessible interface the name stays empty and is reported below as missing.
        const QString name = a ? a->text(QAccessible::Name) : QString();
        // Matches names in program style such as "edtName" or "btn_1": small letters followed by a
        // capital, a digit or an underscore. Plain words like "save" do not match.
        static const QRegularExpression identifier(QStringLiteral("^[a-z]+[A-Z0-9_][A-Za-z0-9_]*$"));
        if (label) {
            if (label->metaObject() != &QLabel::staticMetaObject)
                return; // a picture box or the like: named for what it holds
            // A label is heard as what it shows, a value label too.
            if (!label->text().isEmpty() && label->pixmap().isNull() && !name.isEmpty() && name != plain(label->text())
                && !Qt::mightBeRichText(label->text()))
                found << QStringLiteral("%1 label shows \"%2\" but is heard as \"%3\"").arg(where(w), label->text(), name);
            return;
        }
        // The comparison with the object name catches those the pattern lets through, such as
        // "pass".
        if (name.isEmpty())
            found << QStringLiteral("%1 has no accessible name").arg(where(w));
        else if (name == w->objectName() || identifier.match(name).hasMatch())
            found << QStringLiteral("%1 is heard by its object name \"%2\"").arg(where(w), name);
    }
};

} // namespace

namespace FitCheck {

QStringList problems(QWidget *window)
{
    Checker c;
    QList<QWidget *> all = window->findChildren<QWidget *>();
    // findChildren leaves out the window itself, which may be one of the checked kinds too.
    all.prepend(window);
    for (QWidget *w : all) {
        // Widgets on hidden pages or wholly scrolled out of sight are passed over; to check them,
        // they must be brought into view first.
        if (!w->isVisible() || shownPart(w).isEmpty())
            continue;
        c.name(w);
        if (auto *l = qobject_cast<QLabel *>(w))
            c.label(l);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            c.button(b);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            c.groupBox(g);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            c.lineEdit(e);
        else if (auto *t = qobject_cast<QTabBar *>(w))
            c.tabBar(t);
        else if (auto *grid = qobject_cast<GridView *>(w))
            c.footer(grid);
        // Separate from the chain above, so a view gets these checks whatever happened there.
        // Headers are item views too and are examined through their owner. Views other than tables
        // and trees have no header and are skipped.
        if (auto *v = qobject_cast<QAbstractItemView *>(w); v && !qobject_cast<QHeaderView *>(w)) {
            QHeaderView *h = nullptr;
            if (auto *tv = qobject_cast<QTableView *>(v))
                h = tv->horizontalHeader();
            else if (auto *tr = qobject_cast<QTreeView *>(v))
                h = tr->header();
            if (h) {
                c.header(v, h);
                c.cells(v, h);
            }
        }
    }
    // Equal values in several rows of a column give the same line; one is enough.
    c.found.removeDuplicates();
    return c.found;
}

} // namespace FitCheck
