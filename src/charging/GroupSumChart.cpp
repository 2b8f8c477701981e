/*
 * Turns the rows of a grid into pairs of label and amount and has them summed for the bars. The
 * constructor ties refresh() to the grid model's regrouped signal and runs it once; groupField()
 * decides anew on each run which column supplies the labels. A closed record set or an unknown
 * field leaves both lists empty, so sums() does not keep figures of an earlier state.
 */
#include "charging/GroupSumChart.h"

#include "charging/ChargeQueries.h"
#include "framework/GridView.h"


namespace {

// More bars than this are unreadable beside a grid; the rest are summed
// ("其他" in sums(), a line under the chart's title).
constexpr int kMaxBars = 15;

} // namespace

GroupSumChart::GroupSumChart(GridView *grid, const QString &amountField, const QString &title,
                             const QString &fallbackField, QWidget *parent)
    : SumBarChart(Values::Money, parent), m_grid(grid), m_amountField(amountField), m_title(title), m_fallback(fallbackField)
{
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
    // labels and amounts pair up by index. sums() is capped at 15 here, while the chart gets a
    // list summed without that cap and its own limit of 15 - 1 = 14.
    m_sums = ChargeQueries::sumByLabel(labels, amounts, kMaxBars);
    QList<Bar> bars;
    for (const auto &[label, fen] : ChargeQueries::sumByLabel(labels, amounts))
        bars << Bar{label, fen};
    showBars(column >= 0 ? QStringLiteral("%1 (按%2)").arg(m_title, tm->captionOf(column)) : m_title, bars, kMaxBars - 1);
}
