#pragma once

#include "common/Money.h"

#include "framework/SumBarChart.h"

#include <QList>
#include <QPair>
#include <QString>

class GridView;

// The bar chart beside a statistics grid: the sum of one money column per
// group of the grid's outermost grouping (per fallbackField while the grid is
// not grouped), over the rows the grid shows. It follows the grid's regrouping
// and new rows, and paints itself onto a printed page.
class GroupSumChart : public SumBarChart {
    Q_OBJECT
public:
    GroupSumChart(GridView *grid, const QString &amountField, const QString &title, const QString &fallbackField,
                  QWidget *parent = nullptr);

    // The bars, largest first, as the chart shows them.
    const QList<QPair<QString, Money::Fen>> &sums() const { return m_sums; }
    // The column the bars are grouped by.
    QString groupField() const;
    void refresh();

private:
    GridView *m_grid;
    QString m_amountField;
    QString m_title;
    QString m_fallback;
    QList<QPair<QString, Money::Fen>> m_sums;
};
