#pragma once

#include "data/Schema.h"

#include <QColor>
#include <QString>
#include <QVariant>
#include <Qt>
#include <functional>

// What a footer cell under a column shows: the number of rows, the sum of the
// column (money exact to the fen), or a fixed label. The prefix stands before
// the value ("计数: " for counts unless told otherwise).
struct GridSummary {
    enum class Kind { None, Count, Sum, Label };
    Kind kind = Kind::None;
    QString prefix;

    static GridSummary count(const QString &prefix = QStringLiteral("计数: ")) { return {Kind::Count, prefix}; }
    static GridSummary sum(const QString &prefix = {}) { return {Kind::Sum, prefix}; }
    static GridSummary label(const QString &text) { return {Kind::Label, text}; }
    bool isNone() const { return kind == Kind::None; }
};

// One declared grid column: a field of the RecordSet (a stored, lookup or
// computed field), its caption, format and alignment, and its summaries in the
// totals footer and in each group's footer. Built with chained calls:
//   GridColumn("Charge_Price", "单价").fmt("0.00").sum()
struct GridColumn {
    QString field;
    QString caption;                       // empty: the field's label
    QString format;                        // "0.00", "#,##0.00", "0", "yyyy-MM-dd", "HH:mm" ...
    Qt::Alignment alignment = {};          // empty: numbers right, everything else left
    Qt::Alignment headerAlignment = Qt::AlignLeft;
    GridSummary footer;                    // totals footer under the grid
    GridSummary group;                     // footer of each group
    int width = 0;                         // pixels; 0: from the caption and the field type
    bool visible = true;
    // A cell's background from its stored value (a credit on red); invalid: none.
    std::function<QColor(const QVariant &)> background;

    GridColumn() = default;
    GridColumn(const QString &f, const QString &c = {}) : field(f), caption(c) {}

    GridColumn &fmt(const QString &f) { format = f; return *this; }
    GridColumn &align(Qt::Alignment a) { alignment = a; return *this; }
    GridColumn &wide(int w) { width = w; return *this; }
    GridColumn &hide() { visible = false; return *this; }
    GridColumn &shade(std::function<QColor(const QVariant &)> f) { background = std::move(f); return *this; }
    GridColumn &count(const QString &prefix = QStringLiteral("计数: ")) { footer = GridSummary::count(prefix); return *this; }
    GridColumn &sum(const QString &prefix = {}) { footer = GridSummary::sum(prefix); return *this; }
    GridColumn &groupCount(const QString &prefix = QStringLiteral("计数: ")) { group = GridSummary::count(prefix); return *this; }
    GridColumn &groupSum(const QString &prefix = {}) { group = GridSummary::sum(prefix); return *this; }
    GridColumn &groupLabel(const QString &text) { group = GridSummary::label(text); return *this; }
    GridColumn &footerLabel(const QString &text) { footer = GridSummary::label(text); return *this; }
    // Count or sum in both footers.
    GridColumn &countAll(const QString &prefix = QStringLiteral("计数: ")) { count(prefix); return groupCount(prefix); }
    GridColumn &sumAll(const QString &prefix = {}) { sum(prefix); return groupSum(prefix); }
};

namespace GridFormat {

// The text of a value in a grid, a printout or an export. format as in GridColumn.
QString text(const QVariant &v, ColumnType type, const QString &format = {});
// Whether format is a date/time pattern (as opposed to a number pattern).
bool isDateFormat(const QString &format);
// Decimals a number pattern asks for, -1 for none given.
int decimals(const QString &format);
// Money and quantities are summed in whole hundredths so a total is exact to the fen.
qint64 toHundredths(const QVariant &v);
QString sumText(qint64 hundredths, ColumnType type, const QString &format);
Qt::Alignment defaultAlignment(ColumnType type);

} // namespace GridFormat
