#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>

// Tooth-position symbols: the quadrant cross with the teeth of each quadrant
// written outward from the midline, drawn as a small picture for the notes.
// Everything here is plain drawing, so notes, revisits and denture orders make
// symbols without the picking window, and tests draw without it.
namespace ToothSymbols {

enum class Dentition { Permanent, Deciduous };

// Quadrant keys as the buttons name them: zs upper-left, zx lower-left,
// ys upper-right, yx lower-right (left and right of the picture, i.e. as seen
// facing the patient).
enum Quadrant { zs = 0, zx = 1, ys = 2, yx = 3 };
inline const std::array<QString, 4> kQuadrantKeys{QStringLiteral("zs"), QStringLiteral("zx"), QStringLiteral("ys"),
                                                   QStringLiteral("yx")};

// 8 teeth per quadrant for permanent teeth, 5 for deciduous ones.
int toothCount(Dentition d);
// Caption of tooth n (1-based): "1".."8", or the Roman numerals "Ⅰ".."Ⅴ".
QString caption(Dentition d, int n);

// The teeth pressed: bit n-1 of a quadrant's mask stands for tooth n.
struct Selection {
    Dentition dentition = Dentition::Permanent;
    std::array<quint8, 4> masks{0, 0, 0, 0};

    void set(Quadrant q, int tooth, bool pressed = true);
    bool isSet(Quadrant q, int tooth) const;
    bool isEmpty() const { return !(masks[0] | masks[1] | masks[2] | masks[3]); }
};

// The four strings, indexed by Quadrant, each reading outward from the vertical line.
using QuadrantStrings = std::array<QString, 4>;
QuadrantStrings quadrantStrings(const Selection &s);

// Bytes of a text in the two-byte Chinese encoding (GBK): 1 per ASCII
// character, 2 per other character.
int gbkLength(const QString &text);

struct Template {
    QSize size;
    int lineX;        // vertical line
    int lineTop;      // its first row
    int lineY;        // horizontal line
    int lineRight;    // its last column
    int leftEnd;      // left strings end here (right-aligned)
    int rightStart;   // right strings start here
    int lowerY;       // top of the lower strings
    bool large;
};
const Template &smallTemplate();
const Template &largeTemplate();
// The large template once the longer side needs more than 4 bytes.
const Template &chooseTemplate(const QuadrantStrings &strings);

// Pixel size of the text face (9 points on a 96-dpi bitmap).
constexpr int kTextPixelSize = 12;

// Draws the cross with the strings. The picture has the template's size in
// device-independent pixels at the given device pixel ratio, so it stays sharp
// on high-DPI screens and in PDFs. A string wider than its half is narrowed to
// fit instead of being cut at the picture's edge.
QImage draw(const QuadrantStrings &strings, qreal devicePixelRatio = 1.0);
// quadrantStrings, then draw.
QImage draw(const Selection &s, qreal devicePixelRatio = 1.0);

} // namespace ToothSymbols
