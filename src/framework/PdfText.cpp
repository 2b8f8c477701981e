/*
 * Rewrites the text maps of a finished PDF in memory, so that radicals and control codes read as
 * ideographs and spaces. repair() follows each /ToUnicode reference to its object and hands the
 * stream to repairCMap(), which goes through it line by line and passes the position of each
 * destination to repairValue(). That overwrites the hex digits where they stand, so the positions
 * found earlier stay valid. The radical table is built from Unicode data and the font at the first
 * radical looked up, so Qt's fonts must be ready by then.
 */
#include "framework/PdfText.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QSaveFile>

namespace PdfText {

namespace {

// The supplement (2E80 to 2EFF) and the Kangxi radicals (2F00 to 2FDF) lie side by side, so one
// range covers both.
bool isRadical(char16_t u)
{
    return u >= 0x2E80 && u <= 0x2FDF;
}

QHash<char16_t, char16_t> radicalIdeographs()
{
    QHash<char16_t, char16_t> m;
    // The Kangxi radicals decompose to their ideographs by Unicode's own data.
    for (char16_t u = 0x2E80; u <= 0x2FDF; ++u) {
        // Only a single character outside the radical range is taken, so the table never leads
        // from one radical to another.
        const QString d = QChar(u).decomposition();
        if (d.size() == 1 && !isRadical(d.at(0).unicode()))
            m.insert(u, d.at(0).unicode());
    }
    // The simplified forms of the supplement (齿, 贝, 门 …) have no decomposition:
    // the font's shared glyph says which ideograph they are.
    const QRawFont raw = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    // Without the font the table still holds the decompositions found above.
    if (!raw.isValid())
        return m;
    // Each of these characters is one UTF-16 unit and gives one glyph, so entry i of the glyph
    // list belongs to character i.
    QString han;
    for (char16_t u = 0x4E00; u <= 0x9FFF; ++u)
        han += QChar(u);
    const QList<quint32> hanGlyphs = raw.glyphIndexesForString(han);
    // Where ideographs share a glyph, the lowest code point is kept. Glyph 0 means the font lacks
    // the character; without skipping it, all missing characters would seem to look alike.
    QHash<quint32, char16_t> byGlyph;
    for (int i = 0; i < hanGlyphs.size(); ++i)
        if (hanGlyphs[i] && !byGlyph.contains(hanGlyphs[i]))
            byGlyph.insert(hanGlyphs[i], han.at(i).unicode());
    QString radicals;
    for (char16_t u = 0x2E80; u <= 0x2FDF; ++u)
        radicals += QChar(u);
    const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
    for (int i = 0; i < radicalGlyphs.size(); ++i) {
        const char16_t u = radicals.at(i).unicode();
        // A decomposition found earlier wins over the glyph comparison.
        if (!m.contains(u) && radicalGlyphs[i] && byGlyph.contains(radicalGlyphs[i]))
            m.insert(u, byGlyph.value(radicalGlyphs[i]));
    }
    return m;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Rewrites one "<XXXX>" destination at pos (4 hex digits), if it names a radical or a control.
void repairValue(QByteArray &pdf, qsizetype pos)
{
    // The closing bracket must stand exactly five places on, so longer or shorter values are left
    // alone.
    if (pos + 5 >= pdf.size() || pdf[pos] != '<' || pdf[pos + 5] != '>')
        return;
    int v = 0;
    for (int i = 1; i <= 4; ++i) {
        const int h = hexValue(pdf[pos + i]);
        if (h < 0)
            return;
        v = v * 16 + h;
    }
    char16_t to = ideographOf(char16_t(v));
    // A tab, <0009>, becomes <0020>; zero stays as it is.
    if (v > 0 && v < 0x20)
        to = 0x20;
    if (to == v)
        return;
    // Padding keeps the width at four digits: 0x20 gives "20", written as "0020", and 2F1D becomes
    // 53E3.
    const QByteArray hex = QByteArray::number(int(to), 16).toUpper().rightJustified(4, '0');
    for (int i = 0; i < 4; ++i)
        pdf[pos + 1 + i] = hex[i];
}

// The destinations of one CMap: in "<lo> <hi> [<d1> <d2> …]" and "<src> <dst>" lines.
void repairCMap(QByteArray &pdf, qsizetype begin, qsizetype end)
{
    enum { None, Range, Char } section = None;
    qsizetype lineStart = begin;
    while (lineStart < end) {
        qsizetype lineEnd = pdf.indexOf('\n', lineStart);
        if (lineEnd < 0 || lineEnd > end)
            lineEnd = end;
        // The line is a copy used for searching; an offset in it plus lineStart is the place to
        // change in the PDF.
        const QByteArray line = pdf.mid(lineStart, lineEnd - lineStart);
        if (line.endsWith("beginbfrange"))
            section = Range;
        else if (line.endsWith("beginbfchar"))
            section = Char;
        else if (line.startsWith("endbf"))
            section = None;
        else if (section != None) {
            QList<qsizetype> values;
            for (qsizetype i = line.indexOf('<'); i >= 0; i = line.indexOf('<', i + 1))
                values << i;
            const bool array = line.contains('[');
            // A range with one destination counts up from it: leave it whole.
            const qsizetype first = section == Char ? 1 : (array ? 2 : values.size());
            // A range of one code, such as <0005> <0005> <2F1D>, counts up to nothing else, so its
            // destination can be changed like a single character's.
            if (section == Range && !array && values.size() == 3 && line.mid(values[0], 6) == line.mid(values[1], 6))
                repairValue(pdf, lineStart + values[2]);
            for (qsizetype k = first; k < values.size(); ++k)
                repairValue(pdf, lineStart + values[k]);
        }
        lineStart = lineEnd + 1;
    }
}

} // namespace

char16_t ideographOf(char16_t codePoint)
{
    // Other code points return before the table is touched, so a PDF without radicals never has it
    // built.
    if (!isRadical(codePoint))
        return codePoint;
    static const QHash<char16_t, char16_t> map = radicalIdeographs();
    return map.value(codePoint, codePoint);
}

void repair(QByteArray &pdf)
{
    static const QByteArray key("/ToUnicode ");
    // Several fonts may refer to the same map; repairing it again changes nothing, as the new
    // values are neither radicals nor controls.
    for (qsizetype k = pdf.indexOf(key); k >= 0; k = pdf.indexOf(key, k + key.size())) {
        qsizetype n = k + key.size();
        while (n < pdf.size() && pdf[n] >= '0' && pdf[n] <= '9')
            ++n;
        if (n == k + key.size() || !pdf.mid(n).startsWith(" 0 R"))
            continue;
        // The leading newline keeps a search for object 12 from stopping at "112 0 obj".
        const QByteArray object = "\n" + pdf.mid(k + key.size(), n - k - key.size()) + " 0 obj";
        qsizetype at = pdf.indexOf(object);
        if (at < 0 && pdf.startsWith(object.mid(1)))
            at = 0;
        if (at < 0)
            continue;
        const qsizetype stream = pdf.indexOf("stream", at);
        const qsizetype endStream = pdf.indexOf("endstream", stream);
        const qsizetype dictEnd = pdf.indexOf(">>", at);
        // Only a plain stream can be read and changed in place.
        if (stream < 0 || endStream < 0 || dictEnd < 0 || dictEnd > stream
            || pdf.mid(at, stream - at).contains("/Filter"))
            continue;
        repairCMap(pdf, stream, endStream);
    }
}

bool repairFile(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray pdf = in.readAll();
    in.close();
    const QByteArray before = pdf;
    repair(pdf);
    // An unchanged PDF counts as success and the file is not written.
    if (pdf == before)
        return true;
    // QSaveFile replaces the file only at commit(), so a failed write leaves the old PDF in place.
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(pdf) == pdf.size() && out.commit();
}

} // namespace PdfText
