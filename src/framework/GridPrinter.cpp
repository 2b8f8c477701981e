/*
 * Prints a grid as a ruled table on A4 pages, with texts at the head and foot of the paper and, if
 * set, one trailer page after the table. A layout pass measures the columns, fits them to the
 * paper and works out rows per page and the page count; both the count and the printing go through
 * it, so they agree for the same lines. Printing then walks the grid's lines in order with one
 * running index across the pages. The printer has to be set up before the layout is made, since
 * sizes are in its device units.
 */
#include "framework/GridPrinter.h"

#include "framework/GridView.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace {

constexpr double kMarginMm = 12.7;   // bottom and right, and the same left and top
constexpr double kHeaderMm = 6.35;   // page header and footer from the paper edge

// Result of the layout pass, in device units except for the counts. columns and widths run in
// parallel: widths.at(i) belongs to the grid column columns.at(i).
struct Layout {
    double mm = 1;          // device units per millimetre
    QRectF paper;
    QRectF body;            // where the grid goes
    QList<int> columns;     // visible columns in screen order
    QList<double> widths;   // device units
    double rowHeight = 0;
    int rowsPerPage = 1;
    int lineCount = 0;      // grid lines after the header row, totals included
    int pages = 1;
};

} // namespace

GridPrinter::GridPrinter(const GridView &grid, const PageTexts &texts) : m_grid(grid), m_texts(texts) {}

// Plain text replacement, so a text may hold either mark several times or not at all: "[页
// #]/[总页数]" on page 2 of 5 becomes "2/5".
QString GridPrinter::expand(const QString &text, int page, int pages)
{
    QString t = text;
    t.replace(QStringLiteral("[页 #]"), QString::number(page));
    t.replace(QStringLiteral("[总页数]"), QString::number(pages));
    return t;
}

void GridPrinter::setupPage(QPrinter *printer)
{
    // Full page puts the origin at the paper's corner, which the layout relies on: it adds the
    // margins itself, so the page layout's own are zero.
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                       QPageLayout::Millimeter));
}

static Layout makeLayout(const GridView &grid, QPrinter *printer, const QFont &font)
{
    Layout l;
    const double res = printer->resolution();
    // At 300 dpi this gives about 11.8 units per millimetre.
    l.mm = res / 25.4;
    l.paper = QRectF(QPointF(0, 0), printer->pageLayout().fullRectPixels(int(res)).size());
    const QFontMetricsF fm(font, printer);
    const double textLine = fm.height();
    // Room for the page header and footer lines between their 6.35 mm and the body.
    const double top = qMax(kMarginMm * l.mm, kHeaderMm * l.mm + textLine * 1.6);
    const double bottom = qMax(kMarginMm * l.mm, kHeaderMm * l.mm + textLine * 1.6);
    l.body = QRectF(kMarginMm * l.mm, top, l.paper.width() - 2 * kMarginMm * l.mm, l.paper.height() - top - bottom);
    l.columns = grid.visibleColumns();
    // Each column as wide as its caption and the texts it prints (measured on the
    // first rows), at most 60 mm; the columns then fill the paper's width. When
    // they do not fit, the wide ones give up their surplus first, the captions stay.
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF bfm(bold, printer);
    // Slightly more than the 1.2 mm that drawing leaves on each side, so a column at its measured
    // width does not cut its text through rounding.
    const double pad = 2.6 * l.mm;
    const GroupModel *gm = grid.groupModel();
    const RecordSetModel *tm = grid.tableModel();
    const std::vector<GroupModel::Line> lines = gm->lines();
    const size_t sample = qMin<size_t>(lines.size(), 1000);
    QList<double> least;
    double total = 0, totalLeast = 0;
    for (int c : l.columns) {
        const double caption = bfm.horizontalAdvance(tm->captionOf(c)) + pad;
        double w = qMax(caption, bfm.horizontalAdvance(gm->totalText(c)) + pad);
        for (size_t i = 0; i < sample; ++i) {
            const GroupModel::Line &ln = lines[i];
            if (ln.kind == GroupModel::RowKind::Data)
                w = qMax(w, fm.horizontalAdvance(tm->displayText(ln.record, c)) + pad);
            else if (ln.kind == GroupModel::RowKind::Footer)
                w = qMax(w, bfm.horizontalAdvance(gm->lineFooterText(ln, c)) + pad);
        }
        // The 60 mm cap gives way to a longer caption, so no column starts out narrower than its
        // caption.
        w = qMin(w, qMax(caption, 60 * l.mm));
        l.widths << w;
        least << caption;
        total += w;
        totalLeast += caption;
    }
    const double room = l.body.width();
    // The test for a total above zero also keeps a grid without visible columns from dividing by
    // zero.
    if (total > 0 && total <= room) {
        for (double &w : l.widths)
            w *= room / total;
    } else if (total > room && totalLeast < room) {
        // k is the share of each column's surplus over its caption that still fits. With room 500,
        // total 700 and captions 300, k is 200 / 400 = 0.5, so a column of 200 with a caption of
        // 100 becomes 150. The divisor is positive because total > room > totalLeast.
        const double k = (room - totalLeast) / (total - totalLeast);
        for (int i = 0; i < l.widths.size(); ++i)
            l.widths[i] = least.at(i) + (l.widths.at(i) - least.at(i)) * k;
    } else if (total > room) {
        // Not even the captions fit, so every column shrinks in proportion and drawing cuts the
        // texts with an ellipsis.
        for (double &w : l.widths)
            w *= room / total;
    }
    l.rowHeight = textLine * 1.45;
    l.rowsPerPage = qMax(1, int(l.body.height() / l.rowHeight) - 1); // less the column headers
    l.lineCount = int(lines.size()) + (gm->hasTotals() ? 1 : 0);
    // Rounds up: 96 lines at 40 a page give (96 + 39) / 40 = 3 pages. An empty grid still gets one
    // page, with the header row.
    l.pages = qMax(1, (l.lineCount + l.rowsPerPage - 1) / l.rowsPerPage);
    return l;
}

static QFont printFont()
{
    QFont f;
    f.setPointSizeF(9);
    return f;
}

int GridPrinter::pageCount(QPrinter *printer) const
{
    // Changes the printer's page setup just as printing does, because the layout depends on it.
    setupPage(printer);
    return makeLayout(m_grid, printer, printFont()).pages + (m_trailer ? 1 : 0);
}

void GridPrinter::print(QPrinter *printer) const
{
    // Every row, not only those read so far.
    if (RecordSet *rs = m_grid.recordSet())
        rs->finishReading();
    setupPage(printer);
    const QFont font = printFont();
    QFont bold = font;
    bold.setBold(true);
    Layout l = makeLayout(m_grid, printer, font);
    // The table loop runs to this number, while l.pages then counts the trailer too and is what
    // the page texts show as the total.
    const int gridPages = l.pages;
    if (m_trailer)
        ++l.pages;
    const GroupModel *gm = m_grid.groupModel();
    const RecordSetModel *tm = m_grid.tableModel();
    // Must be the same list the layout counted, since the index below runs up to l.lineCount; that
    // is why reading is finished before either is taken.
    const std::vector<GroupModel::Line> lines = gm->lines();

    QPainter p(printer);
    if (!p.isActive())
        return;
    p.setFont(font);
    const double pad = 1.2 * l.mm;
    // At least one device unit wide, so the lines do not get too thin on a coarse device: at 96
    // dpi 0.1 mm would be only 0.38 units.
    const QPen gridPen(Qt::black, qMax(1.0, 0.1 * l.mm));

    // Fill, frame, then text, so the fill covers neither. An invalid colour leaves the paper bare,
    // and an empty text stops after the frame without setting the font.
    auto drawCell = [&](const QRectF &r, const QString &text, Qt::Alignment a, const QFont &f, const QColor &fill) {
        if (fill.isValid())
            p.fillRect(r, fill);
        p.setPen(gridPen);
        p.drawRect(r);
        if (text.isEmpty())
            return;
        p.setFont(f);
        const QFontMetricsF fm(f, printer);
        const QRectF inner = r.adjusted(pad, 0, -pad, 0);
        p.drawText(inner, int((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                   fm.elidedText(text, Qt::ElideRight, inner.width()));
    };
    auto drawPageTexts = [&](int page) {
        p.setFont(font);
        p.setPen(Qt::black);
        const double w = l.paper.width() - 2 * kMarginMm * l.mm;
        const double lineH = QFontMetricsF(font, printer).height() * 1.2;
        const QRectF head(kMarginMm * l.mm, kHeaderMm * l.mm, w, lineH);
        const QRectF foot(kMarginMm * l.mm, l.paper.height() - kHeaderMm * l.mm - lineH, w, lineH);
        p.drawText(head, int(Qt::AlignLeft | Qt::AlignVCenter), expand(m_texts.headerLeft, page, l.pages));
        p.setFont(bold);
        p.drawText(head, int(Qt::AlignHCenter | Qt::AlignVCenter), expand(m_texts.headerCenter, page, l.pages));
        p.setFont(font);
        p.drawText(head, int(Qt::AlignRight | Qt::AlignVCenter), expand(m_texts.headerRight, page, l.pages));
        p.drawText(foot, int(Qt::AlignLeft | Qt::AlignVCenter), expand(m_texts.footerLeft, page, l.pages));
        p.drawText(foot, int(Qt::AlignHCenter | Qt::AlignVCenter), expand(m_texts.footerCenter, page, l.pages));
        p.drawText(foot, int(Qt::AlignRight | Qt::AlignVCenter), expand(m_texts.footerRight, page, l.pages));
    };
    auto drawHeaderRow = [&](double y) {
        double x = l.body.left();
        for (int i = 0; i < l.columns.size(); ++i) {
            const int c = l.columns.at(i);
            drawCell(QRectF(x, y, l.widths.at(i), l.rowHeight), tm->captionOf(c), tm->column(c).headerAlignment, bold,
                     QColor(0xE6, 0xE6, 0xE6));
            x += l.widths.at(i);
        }
    };
    double tableWidth = 0;
    for (double w : l.widths)
        tableWidth += w;

    int line = 0;
    for (int page = 1; page <= gridPages; ++page) {
        // Opening the painter has already started the first page.
        if (page > 1)
            printer->newPage();
        drawPageTexts(page);
        double y = l.body.top();
        drawHeaderRow(y);
        y += l.rowHeight;
        // n starts again on each page, line does not. With 95 grid lines and a totals row, 40 to a
        // page, the pages take 40, 40 and 16.
        for (int n = 0; n < l.rowsPerPage && line < l.lineCount; ++n, ++line) {
            double x = l.body.left();
            // Only reached when the grid has totals, as lineCount otherwise ends one earlier; the
            // index must not go into lines here.
            if (line == int(lines.size())) {
                // The totals footer closes the list.
                for (int i = 0; i < l.columns.size(); ++i) {
                    const int c = l.columns.at(i);
                    drawCell(QRectF(x, y, l.widths.at(i), l.rowHeight), gm->totalText(c), tm->alignmentOf(c), bold,
                             QColor(0xF0, 0xF0, 0xF0));
                    x += l.widths.at(i);
                }
            } else {
                const GroupModel::Line &ln = lines[size_t(line)];
                if (ln.kind == GroupModel::RowKind::Group) {
                    const QRectF r(x, y, tableWidth, l.rowHeight);
                    // One box over the whole table instead of cells. The text is drawn separately
                    // so that it can be indented by 4 mm per level.
                    drawCell(r.adjusted(0, 0, 0, 0), QString(), {}, bold, QColor(0xEC, 0xF0, 0xF7));
                    p.setFont(bold);
                    p.setPen(Qt::black);
                    p.drawText(r.adjusted(pad + ln.level * 4 * l.mm, 0, -pad, 0), int(Qt::AlignLeft | Qt::AlignVCenter),
                               gm->lineGroupText(ln));
                } else {
                    const bool footer = ln.kind == GroupModel::RowKind::Footer;
                    for (int i = 0; i < l.columns.size(); ++i) {
                        const int c = l.columns.at(i);
                        const QString text = footer ? gm->lineFooterText(ln, c) : tm->displayText(ln.record, c);
                        drawCell(QRectF(x, y, l.widths.at(i), l.rowHeight), text, tm->alignmentOf(c), footer ? bold : font,
                                 footer ? QColor(0xF6, 0xF6, 0xF6) : QColor());
                        x += l.widths.at(i);
                    }
                }
            }
            y += l.rowHeight;
        }
    }
    if (m_trailer) {
        printer->newPage();
        drawPageTexts(l.pages);
        // Saved and restored around the callback, so pen, font or transform changes made there do
        // not outlast it.
        p.save();
        m_trailer(p, l.body);
        p.restore();
    }
}
