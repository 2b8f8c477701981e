#pragma once

#include "common/Money.h"

#include <QString>
#include <optional>

// What a box of money or of a count may hold, and the one reading of what is
// typed into it. A box holds either nothing (where the box may stay empty) or
// a valid value: digits with an optional sign, thousands grouped by commas if
// at all, at most two decimals for money and none for a count, no exponent,
// within the box's range. Anything else is refused, with one message that
// names the box and what is wrong, and nothing is read from it: "100a" is not
// 100 and "1e2" is not 100.
//
// The ranges keep every figure exact: 99,999,999.99 is the largest amount and
// 99,999 the largest count, so a line's amount (count × price) stays below
// 2^53 fen, where the stored double still holds every fen, and no sum of fen
// can overflow.
class AmountRule {
public:
    enum class Problem { None, Empty, NotNumber, TooManyDecimals, NotWhole, Negative, TooSmall, TooLarge };
    struct Reading {
        Problem problem = Problem::None;
        // Fen for money, units for a count; empty when nothing was typed.
        std::optional<qint64> value;
        bool ok() const { return problem == Problem::None; }
    };

    static constexpr qint64 kMaxFen = 9'999'999'999;
    static constexpr qint64 kMaxCount = 99'999;

    // An amount of money from 0.
    static AmountRule money();
    // An amount of money of either sign (a refund, a correction).
    static AmountRule signedMoney();
    // A whole number from minimum up.
    static AmountRule count(qint64 minimum = 0);
    // A discount rate in hundredths, from 0 to 1.00.
    static AmountRule rate();

    // Empty is refused too ("请填写…").
    AmountRule &required(bool yes = true)
    {
        m_required = yes;
        return *this;
    }

    bool isMoney() const { return m_money; }
    bool isRequired() const { return m_required; }
    qint64 minimum() const { return m_min; }
    qint64 maximum() const { return m_max; }

    Reading read(const QString &text) const;
    // The one message for a reading that is not ok, naming the box by its
    // caption (a trailing colon is dropped).
    QString message(const QString &caption, const QString &text, const Reading &reading) const;
    // How a value shows in the box: "12.5" for money, "3" for a count.
    QString text(qint64 value) const;
    // What the store holds for a value: a double for money, an integer for a
    // count, NULL for nothing.
    QVariant toStore(const std::optional<qint64> &value) const;
    // A stored value as the box reads it; NULL is nothing.
    std::optional<qint64> fromStore(const QVariant &stored) const;

private:
    AmountRule(bool money, qint64 min, qint64 max) : m_money(money), m_min(min), m_max(max) {}
    QString shown(qint64 value) const;

    bool m_money;
    qint64 m_min;
    qint64 m_max;
    bool m_required = false;
};
