#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// Money in whole fen, so that sums and comparisons are exact: 0.1 + 0.2 is 30
// fen, never 0.30000000000000004. The store keeps doubles; they are rounded to
// the fen as they are read.
namespace Money {

using Fen = qint64;

// An amount as AmountRule reads it, of either sign ("120", "1,234.5",
// " -3.25 "); nullopt when the text is empty or not a valid amount ("12a",
// "1e2", "3.255").
std::optional<Fen> parse(const QString &text);
// Empty text counts as 0; nullopt only for text that is not a number.
std::optional<Fen> parseOrZero(const QString &text);
Fen fromDouble(double yuan);
// A value read from the store: NULL (never written) counts as 0.
Fen fromStore(const QVariant &v);
double toDouble(Fen fen);
// For binding: NULL when the amount was never given.
QVariant toStore(const std::optional<Fen> &fen);
// "200", "12.5", "12.05", "-3": as a number reads without a fixed format.
QString text(Fen fen);
// "200.00": the "0.00" format.
QString text2(Fen fen);
// amount × rate, the rate in hundredths (0.85 is 85), rounded half away from zero to the fen.
Fen applyRate(Fen amount, int rateHundredths);

} // namespace Money
