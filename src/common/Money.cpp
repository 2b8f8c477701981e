/*
 * Converts amounts between typed text, the store's doubles and whole fen, and formats them for
 * display; fromStore rounds through fromDouble, and text() shortens what text2() produces.
 */
#include "common/Money.h"

#include "common/AmountRule.h"

#include <cmath>

namespace Money {

std::optional<Fen> parse(const QString &text)
{
    return AmountRule::signedMoney().read(text).value;
}

std::optional<Fen> parseOrZero(const QString &text)
{
    if (text.trimmed().isEmpty())
        return Fen(0);
    return parse(text);
}

Fen fromDouble(double yuan)
{
    // 0.29 * 100.0 is slightly below 29 in binary, so truncating would lose a fen; rounding gives
    // 29.
    return Fen(std::llround(yuan * 100.0));
}

Fen fromStore(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? fromDouble(d) : 0;
}

double toDouble(Fen fen)
{
    return double(fen) / 100.0;
}

QVariant toStore(const std::optional<Fen> &fen)
{
    // The NULL keeps the type double.
    return fen ? QVariant(toDouble(*fen)) : QVariant(QMetaType(QMetaType::Double));
}

QString text(Fen fen)
{
    QString s = text2(fen);
    // 20000 fen: "200.00" becomes "200"; 1250: "12.50" becomes "12.5"; 1205 stays "12.05".
    if (s.endsWith(QLatin1String(".00")))
        s.chop(3);
    else if (s.endsWith(u'0'))
        s.chop(1);
    return s;
}

QString text2(Fen fen)
{
    // The sign is written separately because -5 / 100 is 0 and would lose it; -5 fen gives
    // "-0.05".
    const Fen a = fen < 0 ? -fen : fen;
    return QStringLiteral("%1%2.%3")
        .arg(fen < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(int(a % 100), 2, 10, QChar(u'0'));
}

Fen applyRate(Fen amount, int rateHundredths)
{
    // 10 fen at 85 is 850, and (850 + 50) / 100 is 9; -10 fen gives -9.
    const Fen p = amount * rateHundredths;
    return p >= 0 ? (p + 50) / 100 : -((-p + 50) / 100);
}

} // namespace Money
