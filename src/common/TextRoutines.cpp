/*
 * Turns characters into pinyin initials and amounts into capital numerals, and splits or pads
 * strings. GetPinyinInitials() sends each non-ASCII character of the BMP through cachedInitial(),
 * which encodes it to GBK on first use and asks initialOf() for the letter. MoneyToChinese()
 * spells out every digit with its unit and then shortens the zeros by text replacement.
 */
#include "common/TextRoutines.h"

#include <QStringEncoder>
#include <array>

namespace {

const char *const kSecondLevel[32] = {
#include "common/PinyinTable.inc"
};

struct Boundary {
    int code;
    char letter;
};

// First-level characters are ordered by reading; each letter starts at its boundary.
constexpr std::array<Boundary, 23> kFirstLevel{{
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
}};

char initialOf(unsigned char f, unsigned char s)
{
    // Besides rejecting codes outside the character area, this keeps the table index at the end in
    // range: at most 0xF7 - 0xD8 = 31 for the row and 0xFE - 0xA1 = 93 within it.
    if (f < 0xB0 || f > 0xF7 || s < 0xA1 || s > 0xFE)
        return 0;
    if (f <= 0xD7) {
        const int code = f * 256 + s;
        if (code == 0xB2CE) // 参 is read "shen" in names
            return 'S';
        char letter = 0;
        // The boundaries ascend, so the last one not above the code wins: 0xB0C5 passes A, then B,
        // and gives B.
        for (const auto &b : kFirstLevel)
            if (code >= b.code)
                letter = b.letter;
        return letter;
    }
    return kSecondLevel[f - 0xD8][s - 0xA1];
}

// Initial of one BMP character, looked up through its GBK code once and then
// cached (the program is single-threaded).
char cachedInitial(char16_t ch)
{
    // -1 means not looked up yet, while 0 remembers that a character has no letter, so it is not
    // encoded again.
    static std::array<signed char, 65536> cache = [] {
        std::array<signed char, 65536> a;
        a.fill(-1);
        return a;
    }();
    signed char &v = cache[ch];
    if (v < 0) {
        QStringEncoder gbk("GBK");
        const QByteArray bytes = gbk.encode(QString(QChar(ch)));
        v = (!gbk.hasError() && bytes.size() == 2) ? static_cast<signed char>(initialOf(uchar(bytes[0]), uchar(bytes[1])))
                                                   : 0;
    }
    return char(v);
}

} // namespace

QString GetPinyinInitials(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out += c;
        else if (!c.isSurrogate()) // characters beyond the BMP are not in GBK
            if (char letter = cachedInitial(u))
                out += QLatin1Char(letter);
    }
    return out;
}

QString MoneyToChinese(double amount)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟万");
    QString sign;
    if (amount < 0) {
        sign = QStringLiteral("负");
        amount = -amount;
    }
    // Works on whole fen as text, which rounds the amount: 12.34 becomes "1234" and 100 becomes
    // "10000".
    const QString fen = QString::asprintf("%.0f", amount * 100.0);
    QString s;
    const int n = fen.size();
    for (int i = 0; i < n; ++i) {
        s += digits.at(fen.at(i).digitValue());
        // Counted from the right, so the last digit gets 分: "1234" reads 壹拾贰元叁角肆分.
        const int pos = n - 1 - i;
        if (pos < units.size())
            s += units.at(pos);
    }
    auto rep = [&s](const char *from, const char *to) {
        s.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    };
    // The order matters: empty places shrink to 零 first, then runs of 零 collapse, and only then is
    // a 零 before 亿, 万 or 元 dropped. So 壹佰零拾零元零角零分 ends as 壹佰元整.
    rep("零仟", "零");
    rep("零佰", "零");
    rep("零拾", "零");
    rep("零角", "零");
    rep("零分", "整");
    rep("零零", "零");
    rep("零零", "零");
    rep("零亿", "亿");
    rep("零万", "万");
    rep("零元", "元");
    // Zero is the single digit "0", written 零分 and by now just 整.
    if (s == QStringLiteral("整"))
        return sign + QStringLiteral("零元整");
    rep("亿万", "亿零");
    rep("零整", "整");
    return sign + s;
}

QStringList SplitString(const QString &text, QChar delimiter)
{
    if (text.isEmpty())
        return {};
    return text.split(delimiter, Qt::KeepEmptyParts);
}

QString SpaceString(int count)
{
    return count > 0 ? QString(count, u' ') : QString();
}
