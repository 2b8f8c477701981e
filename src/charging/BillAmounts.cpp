/*
 * Recalculates a bill's amounts after each user action: an entry point sets its inputs, then
 * reducedChanged or paidChanged derives what stays owing. Arrears must be set before the items,
 * because setting them does not refresh m_total.
 */
#include "charging/BillAmounts.h"

void BillAmounts::setItemAmounts(const QList<Item> &all)
{
    m_lines.clear();
    Fen total = 0;
    for (const Item &i : all)
        if (i.amount > 0) {
            m_lines << i;
            total += i.amount;
        }
    m_due = total;
    if (!m_entering)
        return;
    m_total = m_prior + m_due;
    m_yskx = m_due;
    m_yh = m_yskx;
    reducedChanged();
}

void BillAmounts::chooseRate(int rateHundredths)
{
    m_rate = rateHundredths;
    // With 100.00 due, 20.00 of earlier arrears and rate 80, 80.00 is receivable and taken as
    // paid, the total is 100.00 and 20.00 stays owed.
    m_yskx = Money::applyRate(m_due, rateHundredths);
    m_paid = m_yskx;
    m_yh = m_yskx;
    m_total = m_prior + *m_yh;
    paidChanged();
    if (m_entering)
        reducedChanged();
}

void BillAmounts::setReduced(std::optional<Fen> fen)
{
    m_yh = fen;
    reducedChanged();
}

void BillAmounts::setPaid(std::optional<Fen> fen)
{
    m_paid = fen;
    paidChanged();
}

void BillAmounts::reducedChanged()
{
    if (m_entering) {
        if (!m_yh)
            m_yh = 0;
        // During entry the payment follows the reduced amount, so a different payment has to be
        // typed afterwards.
        m_paid = m_yh;
    }
    const Fen yh = m_yh.value_or(0), paid = m_paid.value_or(0);
    m_owedNow = yh - paid > 0 ? yh - paid : 0;
    // With 本次欠费 at 0 the total owed is 共计应收 less the payment, except
    // that a patient without earlier arrears shows 0.
    m_owedTotal = m_owedNow != 0 ? m_prior + m_owedNow : (m_prior == 0 ? 0 : m_total - paid);
}

void BillAmounts::paidChanged()
{
    const Fen yh = m_yh.value_or(0), paid = m_paid.value_or(0);
    m_owedNow = yh - paid > 0 ? yh - paid : 0;
    m_owedTotal = m_owedNow != 0 ? m_prior + m_owedNow : m_total - paid;
}

QString BillAmounts::lineList() const
{
    QString s;
    for (const Item &i : m_lines)
        s += QStringLiteral("%1=%2|").arg(i.itemId).arg(Money::text(i.amount));
    return s;
}
