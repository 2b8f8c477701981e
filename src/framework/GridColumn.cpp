/*
 * Turns stored values and column totals into the text shown for them. text() picks a rule by
 * column type and hands numbers to numberText(), which takes prefix, decimals and thousands commas
 * from the pattern. Totals go another way: toHundredths() makes whole numbers that a caller can
 * add up, and sumText() writes the finished sum. Both ways rely on decimals(), which asks
 * isDateFormat() first so that a date pattern is not read as a number pattern.
 */
#include "framework/GridColumn.h"

#include <QDateTime>
#include <QLocale>
#include <QTextDocumentFragment>
#include <cmath>

namespace GridFormat {

namespace {

// Puts a comma wherever the count of digits still to come is a multiple of three: 1234567 becomes
// 1,234,567. Expects bare digits, so callers take off sign and decimals first.
QString group3(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits.at(i);
    }
    return out;
}

QString numberText(double v, const QString &format)
{
    // Text before the digits ("￥0.00") stands before the number.
    qsizetype digits = 0;
    while (digits < format.size() && format.at(digits) != u'0' && format.at(digits) != u'#' && format.at(digits) != u'.')
        ++digits;
    // The recursion ends after one step, since the rest starts with 0, # or a point. A pattern
    // with none of these is not treated as a prefix.
    if (digits > 0 && digits < format.size())
        return format.left(digits) + numberText(v, format.mid(digits));
    const int dec = decimals(format);
    // Without a number pattern, up to 15 significant digits are shown, which hides binary noise
    // such as that of 0.1 + 0.2.
    QString s = dec >= 0 ? QString::number(v, 'f', dec) : QString::number(v, 'g', 15);
    if (format.contains(u',')) {
        // The sign is set aside so that only digits are grouped: -1234.5 with "#,##0.00" goes from
        // -1234.50 to 1,234 plus .50 and ends as -1,234.50.
        const bool neg = s.startsWith(u'-');
        if (neg)
            s.remove(0, 1);
        const int dot = int(s.indexOf(u'.'));
        const QString whole = dot < 0 ? s : s.left(dot);
        s = group3(whole) + (dot < 0 ? QString() : s.mid(dot));
        if (neg)
            s.prepend(u'-');
    }
    return s;
}

bool looksLikeImage(const QByteArray &b)
{
    return b.startsWith("\xFF\xD8") || b.startsWith("\x89PNG") || b.startsWith("BM") || b.startsWith("GIF8");
}

} // namespace

// One of these letters anywhere is enough, so a number pattern must not contain them.
bool isDateFormat(const QString &format)
{
    for (QChar c : format)
        if (c == u'y' || c == u'M' || c == u'd' || c == u'H' || c == u'h' || c == u'm' || c == u's')
            return true;
    return false;
}

// Counts 0 and # alike after the point: "#,##0.00" and "0.0#" both give 2, "0" gives 0.
int decimals(const QString &format)
{
    if (format.isEmpty() || isDateFormat(format))
        return -1;
    const int dot = int(format.indexOf(u'.'));
    if (dot < 0)
        return 0;
    int n = 0;
    for (int i = dot + 1; i < format.size() && (format.at(i) == u'0' || format.at(i) == u'#'); ++i)
        ++n;
    return n;
}

QString text(const QVariant &v, ColumnType type, const QString &format)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (type) {
    case ColumnType::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return v.toString();
        if (!format.isEmpty())
            return dt.toString(format);
        // Without a pattern, a time of exactly midnight is taken as a plain date and left out.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                         : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case ColumnType::Double: return numberText(v.toDouble(), format);
    case ColumnType::AutoId:
    case ColumnType::Integer:
        return format.isEmpty() ? QString::number(v.toLongLong()) : numberText(double(v.toLongLong()), format);
    case ColumnType::Bool: return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case ColumnType::Blob: {
        const QByteArray b = v.toByteArray();
        if (b.isEmpty())
            return {};
        if (looksLikeImage(b))
            return QStringLiteral("(图片)");
        if (b.startsWith("{\\rtf"))
            return QStringLiteral("(RTF)");
        const QString s = QString::fromUtf8(b);
        // A text starting with a tag is read as HTML and reduced to its words; simplified() then
        // puts it on one line.
        const QString plain = s.trimmed().startsWith(u'<') ? QTextDocumentFragment::fromHtml(s).toPlainText() : s;
        return plain.simplified();
    }
    case ColumnType::Memo: {
        QString s = v.toString();
        if (s.contains(u'\n') || s.contains(u'\r'))
            s = s.simplified();
        return s;
    }
    case ColumnType::Text: break;
    }
    return v.toString();
}

qint64 toHundredths(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong() * 100;
    // Rounding is needed because 19.99 * 100 comes out just under 1999 in a double; cutting it off
    // would lose a hundredth.
    return qint64(std::llround(v.toDouble() * 100.0));
}

// Whole-number columns without a pattern show no decimals: 1200 gives 12. If hundredths remain, as
// in 1250, the default pattern gives 12.50.
QString sumText(qint64 hundredths, ColumnType type, const QString &format)
{
    if ((type == ColumnType::Integer || type == ColumnType::AutoId) && format.isEmpty() && hundredths % 100 == 0)
        return QString::number(hundredths / 100);
    const QString f = format.isEmpty() ? QStringLiteral("0.00") : format;
    const int dec = decimals(f);
    if (dec == 2 || dec < 0) {
        // Written from the whole hundredths, so no rounding of a double creeps in.
        const bool neg = hundredths < 0;
        const qint64 a = neg ? -hundredths : hundredths;
        QString whole = QString::number(a / 100);
        if (f.contains(u','))
            whole = group3(whole);
        // The remainder is padded to two digits, so 1205 ends in .05. With "#,##0.00", -1234567
        // becomes -12,345.67.
        return (neg ? QStringLiteral("-") : QString()) + whole + u'.' + QStringLiteral("%1").arg(a % 100, 2, 10, QChar(u'0'));
    }
    return numberText(double(hundredths) / 100.0, f);
}

Qt::Alignment defaultAlignment(ColumnType type)
{
    switch (type) {
    case ColumnType::AutoId:
    case ColumnType::Integer:
    case ColumnType::Double:
        return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace GridFormat
