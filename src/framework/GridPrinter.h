#pragma once

#include <QRectF>
#include <QString>
#include <functional>

class GridView;
class QPainter;
class QPrinter;

// The six texts round a printed page. "[页 #]" stands for the page number and
// "[总页数]" for the number of pages.
struct PageTexts {
    QString headerLeft, headerCenter, headerRight;
    QString footerLeft, footerCenter, footerRight;
};

// Prints a grid as the user sees it: the visible columns in their order and
// alignment, every row with its groups expanded, group footers and the totals
// footer, on A4 with the page texts, black grid lines and the column headers
// repeated on each page. Columns wider than the paper are scaled to fit.
class GridPrinter {
public:
    GridPrinter(const GridView &grid, const PageTexts &texts);

    // Sets A4 and the margins on the printer, then paints every page.
    void print(QPrinter *printer) const;
    // Pages the grid takes on that printer (A4 is set first).
    int pageCount(QPrinter *printer) const;

    // A last page after the grid (a statistics window's chart), painted into the
    // body of the page between its page texts; it counts in "[总页数]".
    void setTrailingPage(std::function<void(QPainter &, const QRectF &body)> paint) { m_trailer = std::move(paint); }

    static QString expand(const QString &text, int page, int pages);
    static void setupPage(QPrinter *printer);

private:
    const GridView &m_grid;
    PageTexts m_texts;
    std::function<void(QPainter &, const QRectF &)> m_trailer;
};
