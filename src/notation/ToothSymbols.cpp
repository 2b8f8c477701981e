#include "notation/ToothSymbols.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace ToothSymbols {

int toothCount(Dentition d) { return d == Dentition::Permanent ? 8 : 5; }

QString caption(Dentition d, int n)
{
    if (n < 1 || n > toothCount(d))
        return {};
    if (d == Dentition::Permanent)
        return QString::number(n);
    // U+2160 ROMAN NUMERAL ONE onwards
    return QString(QChar(char16_t(0x2160 + n - 1)));
}

void Selection::set(Quadrant q, int tooth, bool pressed)
{
    if (tooth < 1 || tooth > toothCount(dentition))
        return;
    const quint8 bit = quint8(1u << (tooth - 1));
    masks[size_t(q)] = pressed ? quint8(masks[size_t(q)] | bit) : quint8(masks[size_t(q)] & ~bit);
}

bool Selection::isSet(Quadrant q, int tooth) const
{
    return tooth >= 1 && tooth <= toothCount(dentition) && (masks[size_t(q)] >> (tooth - 1)) & 1u;
}

QuadrantStrings quadrantStrings(const Selection &s)
{
    QuadrantStrings out;
    const int n = toothCount(s.dentition);
    for (int q = 0; q < 4; ++q) {
        const bool left = q == zs || q == zx;
        QString text;
        if (s.dentition == Dentition::Permanent) {
            for (int t = 1; t <= n; ++t)
                if (s.isSet(Quadrant(q), t))
                    text += caption(s.dentition, t);
            // Digits are one character each, so reversing the string reverses the teeth.
            if (left)
                std::reverse(text.begin(), text.end());
        } else {
            for (int i = 0; i < n; ++i) {
                const int t = left ? n - i : i + 1;
                if (s.isSet(Quadrant(q), t))
                    text += caption(s.dentition, t);
            }
        }
        out[size_t(q)] = text;
    }
    return out;
}

int gbkLength(const QString &text)
{
    int bytes = 0;
    for (QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : 2;
    return bytes;
}

const Template &smallTemplate()
{
    static const Template t{QSize(57, 27), 28, 0, 13, 56, 26, 30, 14, false};
    return t;
}

const Template &largeTemplate()
{
    // Row 0 and the last column stay white.
    static const Template t{QSize(107, 34), 52, 1, 16, 105, 50, 56, 17, true};
    return t;
}

const Template &chooseTemplate(const QuadrantStrings &s)
{
    const int left = std::max(gbkLength(s[zs]), gbkLength(s[zx]));
    const int right = std::max(gbkLength(s[ys]), gbkLength(s[yx]));
    return std::max(left, right) > 4 ? largeTemplate() : smallTemplate();
}

namespace {

QFont symbolFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(kTextPixelSize);
    return f;
}

// Baseline below the top of a text cell as a 9-point screen face has it. Faces
// with tall line metrics (the CJK ones reserve room above the Latin capitals)
// would otherwise push the lower row off the picture.
constexpr qreal kBaseline = kTextPixelSize - 1;

// Draws text with its left edge at x, narrowed when it is wider than room.
void drawFitted(QPainter &p, qreal x, qreal top, const QString &text, qreal width, qreal room)
{
    p.save();
    p.translate(x, top);
    if (width > room && width > 0)
        p.scale(room / width, 1.0);
    p.drawText(QPointF(0, kBaseline), text);
    p.restore();
}

} // namespace

QImage draw(const QuadrantStrings &s, qreal dpr)
{
    if (dpr <= 0)
        dpr = 1.0;
    const Template &t = chooseTemplate(s);
    QImage img(QSize(qRound(t.size.width() * dpr), qRound(t.size.height() * dpr)), QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::white);

    QPainter p(&img);
    const QColor black(Qt::black);
    p.fillRect(QRect(t.lineX, t.lineTop, 1, t.size.height() - t.lineTop), black);
    p.fillRect(QRect(0, t.lineY, t.lineRight + 1, 1), black);

    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(symbolFont());
    p.setPen(black);
    // The text cells are left transparent: the picture is white anyway and an
    // opaque cell would wipe out part of the cross where the face is tall.
    const QFontMetricsF fm(p.font());
    // The last column of the large template stays white.
    const qreal rightRoom = t.lineRight - t.rightStart;
    for (int q = 0; q < 4; ++q) {
        const QString &text = s[size_t(q)];
        if (text.isEmpty())
            continue;
        const bool left = q == zs || q == zx;
        const int top = (q == zs || q == ys) ? 0 : t.lowerY;
        const qreal w = fm.horizontalAdvance(text);
        if (left) {
            const qreal room = t.leftEnd;
            const qreal drawn = std::min(w, room);
            drawFitted(p, t.leftEnd - drawn, top, text, w, room);
        } else {
            drawFitted(p, t.rightStart, top, text, w, rightRoom);
        }
    }
    p.end();
    return img;
}

QImage draw(const Selection &s, qreal dpr) { return draw(quadrantStrings(s), dpr); }

} // namespace ToothSymbols
