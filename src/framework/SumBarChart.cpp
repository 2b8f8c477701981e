#include "framework/SumBarChart.h"

#include "common/Money.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLocale>
#include <QPainter>
#include <cmath>

SumBarChart::SumBarChart(Values kind, QWidget *parent) : QChartView(parent), m_kind(kind)
{
    setRenderHint(QPainter::Antialiasing);
    setMinimumWidth(320);
}

QString SumBarChart::valueText(qint64 value) const
{
    if (m_kind == Values::Count)
        return QLocale(QLocale::Chinese, QLocale::China).toString(value);
    const QString plain = Money::text2(value); // "-1234567.89"
    const bool negative = plain.startsWith(u'-');
    QString whole = plain.mid(negative ? 1 : 0).section(u'.', 0, 0);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    return (negative ? QStringLiteral("-") : QString()) + whole + u'.' + plain.section(u'.', 1, 1);
}

QList<double> SumBarChart::niceTicks(double low, double high, bool whole)
{
    low = qMin(0.0, low);
    high = qMax(0.0, high);
    const double span = high - low;
    if (span <= 0)
        return {0.0, 1.0};
    const double rough = span / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (f * magnitude >= rough) {
            step = f * magnitude;
            break;
        }
    if (whole)
        step = std::ceil(step);
    QList<double> ticks;
    for (double t = std::floor(low / step) * step; t < high + step * 0.999; t += step)
        ticks << (std::abs(t) < step * 1e-9 ? 0.0 : t);
    if (ticks.last() < high)
        ticks << ticks.last() + step;
    return ticks;
}

void SumBarChart::showBars(const QString &title, const QList<Bar> &bars, int maxBars)
{
    // A new chart each time: axes taken off a chart that was filled while hidden
    // left their labels drawn under the new ones.
    auto *c = new QChart;
    c->legend()->hide();
    c->setMargins(QMargins(4, 4, 4, 4));
    QChart *old = chart();
    setChart(c);
    delete old;
    const int shown = qMin(int(bars.size()), qMax(1, maxBars));
    qint64 rest = 0;
    for (int i = shown; i < bars.size(); ++i)
        rest += bars.at(i).value;
    c->setTitle(bars.size() > shown ? QStringLiteral("%1<br><small>其余 %2 项合计 %3</small>")
                                          .arg(title.toHtmlEscaped())
                                          .arg(bars.size() - shown)
                                          .arg(valueText(rest))
                                    : title.toHtmlEscaped());
    const double unit = m_kind == Values::Money ? 100.0 : 1.0;
    auto *set = new QBarSet(title);
    QStringList categories;
    double low = 0, high = 0;
    // Horizontal bars run bottom-up: the largest goes last so it stands on top.
    for (int i = shown - 1; i >= 0 && i < bars.size(); --i) {
        const double v = double(bars.at(i).value) / unit;
        // Two bars may carry one label; the category axis needs each once.
        // The amount under the name: on one line a long name pushed it out of the label.
        QString label = bars.at(i).label.toHtmlEscaped() + QStringLiteral("<br>") + valueText(bars.at(i).value);
        while (categories.contains(label))
            label += u' ';
        categories << label;
        *set << v;
        low = qMin(low, v);
        high = qMax(high, v);
    }
    auto *series = new QHorizontalBarSeries;
    series->append(set);
    c->addSeries(series);
    auto *names = new QBarCategoryAxis;
    names->append(categories);
    c->addAxis(names, Qt::AlignLeft);
    series->attachAxis(names);

    const QList<double> ticks = niceTicks(low, high, true); // the axis writes whole yuan
    auto *values = new QCategoryAxis;
    values->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    values->setRange(ticks.first(), ticks.last());
    // Each tick closes a category; the first needs a start just below it.
    values->setStartValue(ticks.first() - (ticks.last() - ticks.first()) * 1e-6);
    const QLocale zh(QLocale::Chinese, QLocale::China);
    for (double t : ticks) {
        QString text = zh.toString(t, 'f', 0);
        while (values->categoriesLabels().contains(text))
            text += u' ';
        values->append(text, t);
    }
    c->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
    // The last tick's label is centred on the plot's edge: room for its right half.
    const int half = QFontMetrics(values->labelsFont()).horizontalAdvance(values->categoriesLabels().constLast()) / 2;
    c->setMargins(QMargins(4, 4, 4 + half, 4));
}

void SumBarChart::paintOn(QPainter &p, const QRectF &target)
{
    // Drawn at a screen-like size and scaled onto the page, so fonts and bars
    // keep the proportions seen on screen.
    const QSizeF size(900, 900 * target.height() / qMax(1.0, target.width()));
    const QSize old = chart()->size().toSize();
    chart()->resize(size);
    QGraphicsScene *s = chart()->scene();
    s->render(&p, target, QRectF(chart()->pos(), size));
    chart()->resize(old);
}
