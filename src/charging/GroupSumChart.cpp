#include "charging/GroupSumChart.h"

#include "charging/ChargeQueries.h"
#include "framework/GridView.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QPainter>
#include <QValueAxis>

namespace {

// More bars than this are unreadable beside a grid; the rest are summed.
constexpr int kMaxBars = 15;

} // namespace

GroupSumChart::GroupSumChart(GridView *grid, const QString &amountField, const QString &title,
                             const QString &fallbackField, QWidget *parent)
    : QChartView(parent), m_grid(grid), m_amountField(amountField), m_title(title), m_fallback(fallbackField)
{
    setRenderHint(QPainter::Antialiasing);
    setMinimumWidth(320);
    chart()->legend()->hide();
    chart()->setMargins(QMargins(4, 4, 4, 4));
    connect(grid->groupModel(), &GroupModel::regrouped, this, &GroupSumChart::refresh);
    refresh();
}

QString GroupSumChart::groupField() const
{
    const QList<int> groups = m_grid->groupModel()->groupColumns();
    if (!groups.isEmpty())
        return m_grid->tableModel()->column(groups.first()).field;
    return m_fallback;
}

void GroupSumChart::refresh()
{
    const RecordSetModel *tm = m_grid->tableModel();
    RecordSet *rs = m_grid->recordSet();
    const int column = tm->columnOfField(groupField());
    const int amount = rs ? rs->fieldIndex(m_amountField) : -1;
    QStringList labels;
    QList<Money::Fen> amounts;
    if (rs && rs->isOpen() && column >= 0 && amount >= 0) {
        labels.reserve(rs->rowCount());
        amounts.reserve(rs->rowCount());
        for (int r = 0; r < rs->rowCount(); ++r) {
            // The text the grid's group row shows for the record.
            const QString text = tm->displayText(r, column);
            labels << (text.isEmpty() ? QStringLiteral("(空)") : text);
            amounts << Money::fromStore(rs->value(r, amount));
        }
    }
    m_sums = ChargeQueries::sumByLabel(labels, amounts, kMaxBars);

    QChart *c = chart();
    c->removeAllSeries();
    for (QAbstractAxis *a : c->axes())
        c->removeAxis(a);
    c->setTitle(column >= 0 ? QStringLiteral("%1 (按%2)").arg(m_title, tm->captionOf(column)) : m_title);
    auto *set = new QBarSet(m_title);
    QStringList categories;
    double most = 0;
    // Horizontal bars run bottom-up: the largest goes last so it stands on top.
    for (auto it = m_sums.crbegin(); it != m_sums.crend(); ++it) {
        categories << it->first;
        const double v = Money::toDouble(it->second);
        *set << v;
        most = qMax(most, v);
    }
    set->setLabelColor(Qt::black);
    auto *series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(12);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    c->addSeries(series);
    auto *names = new QBarCategoryAxis;
    names->append(categories);
    c->addAxis(names, Qt::AlignLeft);
    series->attachAxis(names);
    auto *values = new QValueAxis;
    // Room right of the longest bar for its label.
    values->setRange(qMin(0.0, most), most > 0 ? most * 1.2 : 1.0);
    values->setLabelFormat(QStringLiteral("%.0f"));
    values->applyNiceNumbers();
    c->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
}

void GroupSumChart::paintOn(QPainter &p, const QRectF &target)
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
