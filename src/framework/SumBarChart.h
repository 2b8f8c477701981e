#pragma once

#include <QChartView>
#include <QList>
#include <QString>

class QPainter;

// The one bar chart of the statistics windows: a sum (money in fen, or a count)
// per group as horizontal bars, largest on top. Each bar is labelled with its
// group and its amount written as the grids write it (money with thousands and
// two decimals); the value axis ticks at round numbers. Past maxBars the rest
// of the groups is not drawn as a bar, which would dwarf the others, but named
// under the title ("其余 82 项合计 …").
class SumBarChart : public QChartView {
    Q_OBJECT
public:
    enum class Values { Money, Count };
    struct Bar {
        QString label;
        qint64 value = 0; // fen or a count
    };
    static constexpr int kMaxBars = 12;

    explicit SumBarChart(Values kind, QWidget *parent = nullptr);

    // bars: largest first. Those past maxBars are summed under the title.
    void showBars(const QString &title, const QList<Bar> &bars, int maxBars = kMaxBars);
    // How the chart writes an amount.
    QString valueText(qint64 value) const;
    // Round tick values from 0 (or a negative low) past high, at most about six;
    // whole numbers only when asked (counts, and money shown in whole yuan).
    static QList<double> niceTicks(double low, double high, bool whole);
    // Paints the chart into a rectangle of a printed page.
    void paintOn(QPainter &p, const QRectF &target);

private:
    Values m_kind;
};
