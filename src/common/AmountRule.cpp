/*
 * Reads typed amounts and counts into exact integers, words the refusals and converts values to
 * and from the store. The factories fix the kind and range, read() checks the text in stages and
 * reports the first problem, and message() turns that problem into a sentence. Money is held in
 * fen throughout, so the limits are in fen too.
 */
#include "common/AmountRule.h"

namespace {

// More integer digits than this cannot be in range and would overflow the sum.
constexpr int kMaxDigits = 15;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Commas, where there are any, group the integer part by thousands: "1,234,567".
bool wellGrouped(const QString &integer)
{
    const QStringList groups = integer.split(u',');
    if (groups.size() == 1)
        return true;
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups.at(i).size() != 3)
            return false;
    return true;
}

} // namespace

AmountRule AmountRule::money()
{
    return AmountRule(true, 0, kMaxFen);
}

AmountRule AmountRule::signedMoney()
{
    return AmountRule(true, -kMaxFen, kMaxFen);
}

AmountRule AmountRule::count(qint64 minimum)
{
    return AmountRule(false, minimum, kMaxCount);
}

// A rate is read like money with two decimals, so "0.85" gives 85 and "1.01" gives 101, which is
// over the limit.
AmountRule AmountRule::rate()
{
    return AmountRule(true, 0, 100);
}

// For money, "1,234.5" splits into "1,234" and "5"; the comma goes, the fraction is padded to
// "50", and the value is 1234 * 100 + 50 = 123450. "5." and ".5" are accepted, but a lone sign,
// point or comma has no digit and is refused.
AmountRule::Reading AmountRule::read(const QString &typed) const
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return {m_required ? Problem::Empty : Problem::None, std::nullopt};
    qsizetype i = 0;
    const bool negative = t.at(0) == u'-';
    if (negative || t.at(0) == u'+')
        ++i;
    const qsizetype point = t.indexOf(u'.', i);
    const QString integer = t.mid(i, point < 0 ? -1 : point - i);
    const QString fraction = point < 0 ? QString() : t.mid(point + 1);
    bool digits = false;
    for (QChar c : integer) {
        if (!isAsciiDigit(c) && c != u',')
            return {Problem::NotNumber, std::nullopt};
        digits = digits || c != u',';
    }
    for (QChar c : fraction) {
        if (!isAsciiDigit(c))
            return {Problem::NotNumber, std::nullopt};
        digits = true;
    }
    if (!digits || !wellGrouped(integer))
        return {Problem::NotNumber, std::nullopt};
    if (point >= 0 && !m_money)
        return {Problem::NotWhole, std::nullopt};
    if (fraction.size() > 2)
        return {Problem::TooManyDecimals, std::nullopt};

    QString whole = integer;
    whole.remove(u',');
    // Leading zeros go before the length is checked, so a long run of zeros before a small number
    // is not taken for a huge one.
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    // Too long to convert, so the sign alone picks the problem: a negative text is TooSmall where
    // negatives are allowed and Negative elsewhere.
    if (whole.size() > kMaxDigits)
        return {negative ? (m_min < 0 ? Problem::TooSmall : Problem::Negative) : Problem::TooLarge, std::nullopt};
    qint64 value = whole.isEmpty() ? 0 : whole.toLongLong();
    if (m_money)
        value = value * 100 + QString(fraction + QStringLiteral("00")).left(2).toLongLong();
    if (negative)
        value = -value;
    // "-0" is 0, whatever sign the box allows.
    if (value < 0 && m_min >= 0)
        return {Problem::Negative, std::nullopt};
    // With a minimum of 1, "0" ends here as TooSmall, while "-5" was already refused as Negative.
    if (value < m_min)
        return {Problem::TooSmall, std::nullopt};
    if (value > m_max)
        return {Problem::TooLarge, std::nullopt};
    return {Problem::None, value};
}

QString AmountRule::message(const QString &caption, const QString &text, const Reading &reading) const
{
    QString box = caption.trimmed();
    while (box.endsWith(u':') || box.endsWith(u'：'))
        box.chop(1);
    switch (reading.problem) {
    case Problem::None: return {};
    case Problem::Empty: return QStringLiteral("请填写%1!").arg(box);
    case Problem::NotNumber:
        // Both texts go into one arg() call, so a "%1" typed by the user is shown as typed and not
        // replaced in turn.
        return (m_money ? QStringLiteral("%1中的\"%2\"不是有效的金额!") : QStringLiteral("%1中的\"%2\"不是有效的整数!"))
            .arg(box, text.trimmed());
    case Problem::TooManyDecimals: return QStringLiteral("%1最多只能有两位小数!").arg(box);
    case Problem::NotWhole: return QStringLiteral("%1必须是整数!").arg(box);
    case Problem::Negative: return QStringLiteral("%1不能是负数!").arg(box);
    case Problem::TooSmall: return QStringLiteral("%1不能小于%2!").arg(box, shown(m_min));
    case Problem::TooLarge: return QStringLiteral("%1不能大于%2!").arg(box, shown(m_max));
    }
    return {};
}

QString AmountRule::text(qint64 value) const
{
    return m_money ? Money::text(value) : QString::number(value);
}

QString AmountRule::shown(qint64 value) const
{
    return m_money ? Money::text2(value) : QString::number(value);
}

// Nothing becomes a null that still carries the column's type.
QVariant AmountRule::toStore(const std::optional<qint64> &value) const
{
    if (m_money)
        return Money::toStore(value);
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::LongLong));
}

// A stored count that does not convert to an integer reads as nothing, the same as NULL.
std::optional<qint64> AmountRule::fromStore(const QVariant &stored) const
{
    if (!stored.isValid() || stored.isNull())
        return std::nullopt;
    if (m_money)
        return Money::fromStore(stored);
    bool ok = false;
    const qint64 v = stored.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}
