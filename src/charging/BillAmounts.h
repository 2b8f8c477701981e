#pragma once

#include "common/Money.h"

#include <QList>
#include <QString>
#include <optional>

// The amount band of the simple bill window: the item amounts, discount,
// amount due after reductions and payment, and what they leave owing. Each
// method is one thing the user does; the fields follow as the clinic knows
// them, quirks included: 共计应收 only follows the items and the discount, not
// a reduction typed into 优惠后费用, and a change of the item amounts drops a
// chosen discount from the amounts while the drop-down keeps showing it.
class BillAmounts {
public:
    using Fen = Money::Fen;
    struct Item {
        qint64 itemId = 0;
        Fen amount = 0;
        bool operator==(const Item &) const = default;
    };

    // 以往欠费: the patient's arrears before this bill.
    void setPriorArrears(Fen fen) { m_prior = fen; }
    // Whether a bill is being entered; only then do the amounts follow the items.
    void setEntering(bool entering) { m_entering = entering; }
    bool entering() const { return m_entering; }

    // Every item field in creation order; only amounts above 0 make lines.
    void setItemAmounts(const QList<Item> &all);
    // 本次打折, the rate in hundredths (0.80 is 80).
    void chooseRate(int rateHundredths);
    // 优惠后费用 typed; nullopt when the field was emptied.
    void setReduced(std::optional<Fen> fen);
    // 实际交纳 typed; nullopt when the field was emptied (counts as 0).
    void setPaid(std::optional<Fen> fen);

    Fen prior() const { return m_prior; }
    Fen due() const { return m_due; }                  // 本次应缴费用
    Fen totalReceivable() const { return m_total; }    // 共计应收
    std::optional<Fen> receivable() const { return m_yskx; } // Charge_Yskx
    std::optional<Fen> reduced() const { return m_yh; }      // 优惠后费用, Charge_YH
    std::optional<Fen> paid() const { return m_paid; }       // 实际交纳, Charge_Sskx
    Fen owedNow() const { return m_owedNow; }          // 本次欠费
    Fen owedTotal() const { return m_owedTotal; }      // 共计欠费
    std::optional<int> rate() const { return m_rate; } // Charge_zk once a rate was picked
    const QList<Item> &lines() const { return m_lines; }
    // "3=120|7=40|": the lines as item id and amount.
    QString lineList() const;

private:
    void reducedChanged();
    void paidChanged();

    bool m_entering = false;
    Fen m_prior = 0;
    Fen m_due = 0;
    Fen m_total = 0;
    std::optional<Fen> m_yskx, m_yh, m_paid;
    Fen m_owedNow = 0;
    Fen m_owedTotal = 0;
    std::optional<int> m_rate;
    QList<Item> m_lines;
};
