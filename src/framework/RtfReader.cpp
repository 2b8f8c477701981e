/*
 * Converts RTF to HTML paragraphs with inline styles in one forward pass. Reader walks the
 * characters: braces save and restore the format, a backslash starts a control word, and the rest
 * is text or picture digits for the current destination. Text moves from raw bytes to decoded
 * text, to paragraph markup, to finished HTML, and has to be flushed onward before the format
 * changes. When a picture group closes, its data becomes a QImage through the bitmap and metafile
 * readers and is written into the paragraph as a PNG data: URI.
 */
#include "framework/RtfReader.h"

#include <QBuffer>
#include <QColor>
#include <QList>
#include <QStringDecoder>
#include <QtEndian>

namespace RtfReader {

namespace {

// --- pictures ---------------------------------------------------------------------

quint32 u32(const QByteArray &d, qsizetype at)
{
    // A read outside the data gives 0, which callers take as a stop: fromDib() refuses a header
    // size of 0, and fromWmf() ends at a record of 0 words.
    return at >= 0 && at + 4 <= d.size() ? qFromLittleEndian<quint32>(d.constData() + at) : 0;
}

quint16 u16(const QByteArray &d, qsizetype at)
{
    return at >= 0 && at + 2 <= d.size() ? qFromLittleEndian<quint16>(d.constData() + at) : 0;
}

// A device-independent bitmap (header, colours, bits) read by Qt's BMP reader
// once the file header it lacks is put in front.
QImage fromDib(const QByteArray &dib)
{
    const quint32 headerSize = u32(dib, 0);
    // The core header of 12 bytes is the smallest there is; a smaller size, or one beyond the
    // data, is no bitmap.
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    quint32 colours = 0;
    quint32 masks = 0;
    quint32 entry = 4;
    if (headerSize == 12) { // BITMAPCOREHEADER
        entry = 3;
        const quint16 bits = u16(dib, 10);
        colours = bits <= 8 ? 1u << bits : 0;
    } else {
        const quint16 bits = u16(dib, 14);
        const quint32 compression = u32(dib, 16);
        // Zero colours used means the full palette of the depth: 256 entries at 8 bits, 2 at 1
        // bit. Deeper bitmaps then have none.
        colours = u32(dib, 32);
        if (colours == 0 && bits <= 8)
            colours = 1u << bits;
        if (colours > 256)
            return {};
        // Only after the 40-byte header do the masks stand on their own, three or four of 4 bytes
        // each; longer headers contain them.
        if (headerSize == 40 && (compression == 3 || compression == 6)) // bit fields after the header
            masks = compression == 3 ? 12 : 16;
    }
    // The pixels start behind the file header, the bitmap header, the masks and the palette. For 8
    // bits with a 40-byte header and a full palette that is 14 + 40 + 0 + 256 * 4 = 1078.
    const quint32 offset = 14 + headerSize + masks + colours * entry;
    QByteArray file;
    file.reserve(dib.size() + 14);
    file.append("BM", 2);
    char word[4];
    qToLittleEndian<quint32>(quint32(dib.size() + 14), word);
    file.append(word, 4);
    file.append(4, '\0');
    qToLittleEndian<quint32>(offset, word);
    file.append(word, 4);
    file.append(dib);
    return QImage::fromData(file, "BMP");
}

// A device-dependent bitmap of old (a Bitmap16 or the bits of \wbitmap): only
// the forms that need no device palette.
QImage fromDdb(const QByteArray &bits, int width, int height, int widthBytes, int bitsPixel)
{
    // The product is taken in 64 bits and has to fit the data, so the row copies below stay inside
    // the buffer.
    if (width <= 0 || height <= 0 || width > 20000 || height > 20000 || widthBytes <= 0
        || qint64(widthBytes) * height > bits.size())
        return {};
    QImage img;
    switch (bitsPixel) {
    case 1:
        img = QImage(width, height, QImage::Format_Mono);
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        break;
    case 24: img = QImage(width, height, QImage::Format_RGB888); break;
    case 32: img = QImage(width, height, QImage::Format_RGB32); break;
    default: return {};
    }
    // Source rows and QImage rows can be padded differently, so the shorter length is copied. Ten
    // pixels at 24 bits with 30 bytes per source row meet a QImage row of 32, and 30 are copied.
    const int rowBytes = qMin(widthBytes, int(img.bytesPerLine()));
    for (int y = 0; y < height; ++y)
        memcpy(img.scanLine(y), bits.constData() + qsizetype(y) * widthBytes, size_t(rowBytes));
    // Windows keeps 24-bit pixels as blue, green, red, while RGB888 has red first.
    return bitsPixel == 24 ? img.rgbSwapped() : img;
}

QImage fromBitmap16(const QByteArray &d, qsizetype at)
{
    // The header takes 10 bytes, with width, height, bytes per row and bits per pixel at offsets
    // 2, 4, 6 and 9; the pixels follow.
    return fromDdb(d.mid(at + 10), u16(d, at + 2), u16(d, at + 4), u16(d, at + 6), (at + 9 < d.size() ? quint8(d.at(at + 9)) : 0));
}

void keepLarger(QImage &best, const QImage &candidate)
{
    // A null image has area 0, so the first readable candidate wins; of two equal ones the earlier
    // stays.
    if (!candidate.isNull() && qint64(candidate.width()) * candidate.height() > qint64(best.width()) * best.height())
        best = candidate;
}

// The bitmap a Windows metafile draws (a pasted picture is a metafile holding one).
QImage fromWmf(const QByteArray &d)
{
    qsizetype pos = 0;
    // This optional header of 22 bytes stands before the standard one.
    if (u32(d, 0) == 0x9AC6CDD7u) // placeable header
        pos = 22;
    pos += qsizetype(u16(d, pos + 2)) * 2; // the header's size in words
    QImage best;
    while (pos + 6 <= d.size()) {
        const qint64 words = u32(d, pos);
        const quint16 function = u16(d, pos + 4);
        // A record has at least 3 words, two for its size and one for its function; function 0
        // ends the file. The lower limit also makes sure that the loop moves on.
        if (words < 3 || function == 0)
            break;
        const qsizetype end = qMin<qsizetype>(d.size(), pos + words * 2);
        // The high byte of the function counts the parameter words, so this is the record's size
        // when it carries no bitmap. For 0x0940 that is 9 + 3 = 12 words, and a record of just
        // that size is passed over.
        const qsizetype expectedWithout = qsizetype((function >> 8) + 3);
        const QByteArray rec = d.mid(pos, end - pos);
        switch (function) {
        // The offsets count from the start of the record, 6 bytes for size and function included.
        // StretchDIB has 11 parameter words, so its bitmap starts at 6 + 22 = 28.
        case 0x0F43: keepLarger(best, fromDib(rec.mid(28))); break; // StretchDIB
        case 0x0D33: keepLarger(best, fromDib(rec.mid(24))); break; // SetDIBToDev
        case 0x0B41: if (words != expectedWithout) keepLarger(best, fromDib(rec.mid(26))); break; // DIBStretchBlt
        case 0x0940: if (words != expectedWithout) keepLarger(best, fromDib(rec.mid(22))); break; // DIBBitBlt
        case 0x0B23: if (words != expectedWithout) keepLarger(best, fromBitmap16(rec, 26)); break; // StretchBlt
        case 0x0922: if (words != expectedWithout) keepLarger(best, fromBitmap16(rec, 22)); break; // BitBlt
        default: break;
        }
        pos += words * 2;
    }
    return best;
}

// The bitmap an enhanced metafile draws.
QImage fromEmf(const QByteArray &d)
{
    QImage best;
    qsizetype pos = 0;
    while (pos + 8 <= d.size()) {
        const quint32 type = u32(d, pos);
        const quint32 size = u32(d, pos + 4);
        // The size includes the 8 bytes of type and size, so a smaller one is invalid and could
        // stall the loop.
        if (size < 8 || type == 14) // EMR_EOF
            break;
        const QByteArray rec = d.mid(pos, size);
        qsizetype at = -1;
        if (type == 80 || type == 81) // SetDIBitsToDevice, StretchDIBits
            at = 48;
        else if (type == 76 || type == 77) // BitBlt, StretchBlt
            at = 84;
        if (at > 0) {
            // The record gives the header and the pixels separately, each as an offset from its
            // own start and a length. They may lie apart; joined, they form the packed bitmap
            // fromDib() expects.
            const quint32 offBmi = u32(rec, at), cbBmi = u32(rec, at + 4), offBits = u32(rec, at + 8), cbBits = u32(rec, at + 12);
            if (cbBmi > 0 && offBmi + cbBmi <= quint32(rec.size()) && offBits + cbBits <= quint32(rec.size()))
                keepLarger(best, fromDib(rec.mid(offBmi, cbBmi) + rec.mid(offBits, cbBits)));
        }
        pos += size;
    }
    return best;
}

// --- text -------------------------------------------------------------------------

enum class Dest { Text, Skip, Picture };

// The format of one group. An opening brace saves a copy and the closing one brings it back, so
// changes inside a group, its destination included, end with it.
struct State {
    Dest dest = Dest::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int vertical = 0;    // 1 superscript, -1 subscript
    int halfPoints = 0;  // \fsN; 0 = document default
    int colour = 0;      // index into the colour table; 0 = automatic
    int highlight = 0;
    int ucSkip = 1;      // characters that follow \uN as its fallback
    bool latin1 = false; // list bullets are written in the Symbol font's bytes
    // Empty means the default alignment.
    QString align;
};

// What a \pict group has gathered. The goal sizes are in twips and the scales in percent. The last
// four numbers describe the pixel layout of a \wbitmap, whose data has no header of its own.
struct Picture {
    QByteArray kind;
    QByteArray hex;
    QByteArray binary;
    int goalW = 0, goalH = 0, scaleX = 100, scaleY = 100;
    int picW = 0, picH = 0, widthBytes = 0, bitsPixel = 1;
};

// Reads one document, once. Each buffer waits for something: m_bytes for the code page, m_text for
// the format, m_para for the alignment. They are therefore emptied in that order, flushBytes(),
// flushText(), closeParagraph(); skipping a step would move text or give it the wrong look.
class Reader {
public:
    // Text is read as GB18030 until \ansicpg names another usable code page.
    Reader(const QString &rtf, bool rawBytes) : m_in(rtf), m_raw(rawBytes), m_decoder("GB18030") {}

    QString run()
    {
        while (m_pos < m_in.size()) {
            const QChar c = m_in.at(m_pos);
            if (c == u'{') {
                ++m_pos;
                m_stack.append(m_st);
            } else if (c == u'}') {
                ++m_pos;
                // Noted before the state is replaced below, since afterwards the destination is
                // that of the outer group.
                const bool wasPicture = m_st.dest == Dest::Picture;
                if (!m_stack.isEmpty()) {
                    // The text of the inner group has to be written while its own format is still
                    // in m_st.
                    flushBytes();
                    flushText(m_st);
                    m_st = m_stack.takeLast();
                }
                // A group nested in a picture returns to the picture destination, so the picture
                // is written once, when its own group closes.
                if (wasPicture && m_st.dest != Dest::Picture)
                    emitPicture();
                if (m_stack.isEmpty())
                    break; // the document's group is closed: what follows (the control's NUL) is not text
            } else if (c == u'\\') {
                control();
            } else if (c == u'\r' || c == u'\n' || c.unicode() == 0) {
                // Line breaks in the source only wrap it; paragraphs come from \par and its like.
                ++m_pos;
            } else {
                ++m_pos;
                plain(c);
            }
        }
        // Covers input that ends before its outer group is closed, so the text gathered last is
        // still written.
        flushBytes();
        flushText(State());
        if (!m_para.isEmpty())
            closeParagraph();
        return m_html;
    }

private:
    void plain(QChar c)
    {
        if (m_st.dest == Dest::Picture) {
            // Characters beyond ASCII become 0 because isxdigit() is defined only for byte values.
            // Blanks and line breaks between the digits drop out here.
            if (std::isxdigit(c.unicode() < 128 ? c.unicode() : 0))
                m_pict.hex.append(char(c.unicode()));
            return;
        }
        if (m_st.dest == Dest::Skip)
            return;
        // ASCII waits among the bytes as well, since the second half of a double-byte character
        // can be an ASCII letter that follows a \'hh.
        if (c.unicode() < 0x80 || m_raw) {
            m_bytes.append(char(c.unicode()));
        } else {
            // Bytes gathered earlier come before this character, so they are decoded first.
            flushBytes();
            m_text += c; // already decoded text
        }
    }

    void control()
    {
        ++m_pos; // backslash
        if (m_pos >= m_in.size())
            return;
        const QChar c = m_in.at(m_pos);
        if (c == u'\'') { // \'hh: one byte in the document's code page
            const QString hex = m_in.mid(m_pos + 1, 2);
            // The quote and both digits are passed even when they are no valid number, so they do
            // not turn up as text.
            m_pos += 3;
            bool ok = false;
            const int byte = hex.toInt(&ok, 16);
            // Bytes are gathered rather than decoded one by one: in GB18030, \'d6\'d0 is a single
            // character.
            if (ok && m_st.dest == Dest::Text)
                m_bytes.append(char(byte));
            return;
        }
        if (!isAsciiLetter(c)) {
            ++m_pos;
            if (c == u'*') {
                // The mark stays set until the next control word takes it.
                m_starred = true; // an optional destination: read only the ones known
                return;
            }
            if (m_st.dest != Dest::Text)
                return;
            // An escaped backslash or brace is text. \~ is a no-break space and \_ a no-break
            // hyphen; other symbols, such as the optional hyphen \-, leave nothing.
            if (c == u'\\' || c == u'{' || c == u'}')
                m_bytes.append(char(c.unicode()));
            else if (c == u'~')
                addText(QString(QChar(0xA0)));
            else if (c == u'_')
                addText(QString(QChar(0x2011)));
            return;
        }
        QByteArray word;
        while (m_pos < m_in.size() && isAsciiLetter(m_in.at(m_pos)))
            word.append(char(m_in.at(m_pos++).unicode()));
        bool hasArg = false;
        int arg = 0;
        const qsizetype argStart = m_pos;
        if (m_pos < m_in.size() && (m_in.at(m_pos) == u'-' || m_in.at(m_pos).isDigit())) {
            ++m_pos;
            while (m_pos < m_in.size() && m_in.at(m_pos).unicode() < 128 && m_in.at(m_pos).isDigit())
                ++m_pos;
            arg = m_in.mid(argStart, m_pos - argStart).toInt();
            hasArg = true;
        }
        // One blank ends a control word and belongs to it; a second one is text. For \bin this
        // also puts the position on the first data byte.
        if (m_pos < m_in.size() && m_in.at(m_pos) == u' ')
            ++m_pos;
        const bool starred = m_starred;
        m_starred = false;
        keyword(word, hasArg, arg, starred);
    }

    static bool isAsciiLetter(QChar c) { return c.unicode() < 128 && std::isalpha(c.unicode()); }

    // Writes the text before the group's new destination begins. No counterpart is needed, as the
    // closing brace restores the old destination.
    void startDestination(Dest d)
    {
        flushBytes();
        flushText(m_st);
        m_st.dest = d;
    }

    void keyword(const QByteArray &w, bool hasArg, int arg, bool starred)
    {
        // Inside a skipped group keywords have no effect, so a \b in the style sheet does not make
        // the note bold.
        if (m_st.dest == Dest::Skip)
            return;
        // Comes before the picture branch, so an optional group inside a picture is skipped and
        // its hex digits do not mix with the picture's.
        if (starred && w != "shppict") {
            startDestination(Dest::Skip);
            return;
        }
        if (m_st.dest == Dest::Picture) {
            pictureKeyword(w, hasArg, arg);
            return;
        }
        if (w == "shppict")
            return; // the picture inside is read; its plain copy (\nonshppict) is not
        // These groups hold tables, properties, page headers and copies, whose contents would
        // otherwise show up as note text.
        if (w == "fonttbl" || w == "stylesheet" || w == "info" || w == "header" || w == "footer"
            || w == "headerl" || w == "headerr" || w == "footerl" || w == "footerr" || w == "listtable"
            || w == "listoverridetable" || w == "rsidtbl" || w == "nonshppict" || w == "objdata" || w == "fldinst"
            || w == "xmlnstbl") {
            startDestination(Dest::Skip);
            return;
        }
        if (w == "pict") {
            startDestination(Dest::Picture);
            // Starts from an empty record, so no data or size of an earlier picture carries over.
            m_pict = Picture();
            return;
        }
        if (w == "colortbl") {
            flushBytes();
            readColourTable();
            return;
        }
        if (w == "pntext") {
            setFormat([&] { m_st.latin1 = true; });
        } else if (w == "ansicpg") {
            const QByteArray name = codePage(arg);
            QStringDecoder d(name.constData());
            if (d.isValid()) {
                // Bytes gathered under the old code page are decoded with it before the change. An
                // unusable page leaves the current decoder in place.
                flushBytes();
                m_decoder = std::move(d);
            }
        } else if (w == "par" || w == "row" || w == "page" || w == "sect") {
            // A table row ends like a paragraph, and its cells are parted by tabs below, so a
            // table comes out as lines of text.
            flushBytes();
            flushText(m_st);
            closeParagraph();
        } else if (w == "line") {
            flushBytes();
            flushText(m_st);
            m_para += QStringLiteral("<br />");
        } else if (w == "tab" || w == "cell") {
            addText(QStringLiteral("\t"));
        } else if (w == "pard") {
            // Of the paragraph settings only the alignment is kept here; character formats stay
            // until \plain.
            m_st.align.clear();
        } else if (w == "ql") {
            m_st.align.clear();
        } else if (w == "qc") {
            m_st.align = QStringLiteral("center");
        } else if (w == "qr") {
            m_st.align = QStringLiteral("right");
        } else if (w == "qj") {
            m_st.align = QStringLiteral("justify");
        } else if (w == "b") {
            // \b and \b1 switch on, \b0 switches off. The same holds for the other switches that
            // look at the argument.
            setFormat([&] { m_st.bold = !hasArg || arg != 0; });
        } else if (w == "i") {
            setFormat([&] { m_st.italic = !hasArg || arg != 0; });
        } else if (w == "ul") {
            setFormat([&] { m_st.underline = !hasArg || arg != 0; });
        } else if (w == "ulnone") {
            setFormat([&] { m_st.underline = false; });
        } else if (w == "strike") {
            setFormat([&] { m_st.strike = !hasArg || arg != 0; });
        } else if (w == "super") {
            setFormat([&] { m_st.vertical = 1; });
        } else if (w == "sub") {
            setFormat([&] { m_st.vertical = -1; });
        } else if (w == "nosupersub") {
            setFormat([&] { m_st.vertical = 0; });
        } else if (w == "fs") {
            setFormat([&] { m_st.halfPoints = arg; });
        } else if (w == "cf") {
            setFormat([&] { m_st.colour = arg; });
        } else if (w == "highlight") {
            setFormat([&] { m_st.highlight = arg; });
        } else if (w == "plain") {
            setFormat([&] {
                m_st.bold = m_st.italic = m_st.underline = m_st.strike = false;
                m_st.vertical = m_st.halfPoints = m_st.colour = m_st.highlight = 0;
            });
        } else if (w == "uc") {
            m_st.ucSkip = arg;
        } else if (w == "u") {
            flushBytes();
            m_text += QChar(char16_t(arg < 0 ? arg + 65536 : arg));
            skipFallback();
        } else if (w == "lquote") {
            addText(QString(QChar(0x2018)));
        } else if (w == "rquote") {
            addText(QString(QChar(0x2019)));
        } else if (w == "ldblquote") {
            addText(QString(QChar(0x201C)));
        } else if (w == "rdblquote") {
            addText(QString(QChar(0x201D)));
        } else if (w == "bullet") {
            addText(QString(QChar(0x2022)));
        } else if (w == "endash") {
            addText(QString(QChar(0x2013)));
        } else if (w == "emdash") {
            addText(QString(QChar(0x2014)));
        }
    }

    static QByteArray codePage(int cp)
    {
        // Other pages go by their Windows name, 1252 as windows-1252. A name the decoder does not
        // know makes it invalid, which the caller checks.
        switch (cp) {
        case 936: return "GB18030";
        case 950: return "Big5";
        case 932: return "Shift_JIS";
        case 949: return "EUC-KR";
        case 65001: return "UTF-8";
        default: return "windows-" + QByteArray::number(cp);
        }
    }

    void pictureKeyword(const QByteArray &w, bool hasArg, int arg)
    {
        if (w == "pngblip" || w == "jpegblip" || w == "dibitmap" || w == "wbitmap" || w == "wmetafile"
            || w == "emfblip" || w == "macpict" || w == "pmmetafile")
            m_pict.kind = w;
        else if (w == "picwgoal") m_pict.goalW = arg;
        else if (w == "pichgoal") m_pict.goalH = arg;
        else if (w == "picscalex") m_pict.scaleX = arg;
        else if (w == "picscaley") m_pict.scaleY = arg;
        else if (w == "picw") m_pict.picW = arg;
        else if (w == "pich") m_pict.picH = arg;
        else if (w == "wbmwidthbytes") m_pict.widthBytes = arg;
        else if (w == "wbmbitspixel") m_pict.bitsPixel = arg;
        else if (w == "bin" && hasArg && arg > 0) {
            // Raw bytes follow: each character of the column is one byte.
            const qsizetype n = qMin<qsizetype>(arg, m_in.size() - m_pos);
            // The data is taken by count, not by character, because it can contain braces and
            // backslashes. The count is cut to what is left of the input.
            for (qsizetype k = 0; k < n; ++k)
                m_pict.binary.append(char(m_in.at(m_pos + k).unicode() & 0xFF));
            m_pos += n;
        }
    }

    void emitPicture()
    {
        // Binary data, when present, is used in place of the hex digits.
        const QByteArray data = m_pict.binary.isEmpty() ? QByteArray::fromHex(m_pict.hex) : m_pict.binary;
        QImage img;
        if (m_pict.kind == "wbitmap")
            img = fromDdb(data, m_pict.picW, m_pict.picH, m_pict.widthBytes, m_pict.bitsPixel);
        else
            img = pictureOf(m_pict.kind, data);
        if (img.isNull())
            return; // unreadable: left out rather than shown as code
        // Shown at the size the note gave it (twips, scaled), else at its own size.
        double w = m_pict.goalW > 0 ? m_pict.goalW / 15.0 : img.width();
        double h = m_pict.goalH > 0 ? m_pict.goalH / 15.0 : img.height();
        // \picwgoal3000 with \picscalex50 gives 3000 / 15 = 200 pixels, then 100. Fifteen twips
        // make a pixel at 96 dpi; a scale of 0 or less counts as 100.
        w = w * (m_pict.scaleX > 0 ? m_pict.scaleX : 100) / 100.0;
        h = h * (m_pict.scaleY > 0 ? m_pict.scaleY : 100) / 100.0;
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        // Text that stands before the picture has to enter the paragraph first.
        flushBytes();
        flushText(m_st);
        m_para += QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\" />")
                      .arg(QString::fromLatin1(png.toBase64()))
                      .arg(qMax(1, qRound(w)))
                      .arg(qMax(1, qRound(h)));
    }

    // Every change of character format goes through here: the text so far is written in the old
    // format, and only then is the new one set.
    template <typename F> void setFormat(F change)
    {
        flushBytes();
        flushText(m_st);
        change();
    }

    void skipFallback()
    {
        for (int n = 0; n < m_st.ucSkip && m_pos < m_in.size(); ++n) {
            if (m_in.at(m_pos) == u'\\' && m_pos + 1 < m_in.size() && m_in.at(m_pos + 1) == u'\'')
                m_pos += 4;
            else if (m_in.at(m_pos) == u'{' || m_in.at(m_pos) == u'}' || m_in.at(m_pos) == u'\\')
                break;
            else
                ++m_pos;
        }
    }

    // Reads the entries directly, because their semicolons would otherwise count as text. It stops
    // at the closing brace and leaves that to run(), which ends the group.
    void readColourTable()
    {
        int r = 0, g = 0, b = 0;
        m_colours.clear();
        while (m_pos < m_in.size() && m_in.at(m_pos) != u'}') {
            const QChar c = m_in.at(m_pos);
            if (c == u';') {
                // An entry without components, as the first one often is, adds black but keeps its
                // place, so that \cfN still finds its colour by index.
                m_colours.append(QColor(r, g, b));
                r = g = b = 0;
                ++m_pos;
            } else if (c == u'\\') {
                ++m_pos;
                QByteArray word;
                while (m_pos < m_in.size() && isAsciiLetter(m_in.at(m_pos)))
                    word.append(char(m_in.at(m_pos++).unicode()));
                const qsizetype s = m_pos;
                while (m_pos < m_in.size() && m_in.at(m_pos).unicode() < 128 && m_in.at(m_pos).isDigit())
                    ++m_pos;
                const int v = qBound(0, m_in.mid(s, m_pos - s).toInt(), 255);
                if (word == "red") r = v;
                else if (word == "green") g = v;
                else if (word == "blue") b = v;
            } else {
                ++m_pos;
            }
        }
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        if (m_st.latin1) {
            // The Symbol font has its bullet at 0xB7, which in Latin-1 is a middle dot, so it is
            // replaced by the real bullet.
            QString s = QString::fromLatin1(m_bytes);
            s.replace(QChar(0xB7), QChar(0x2022));
            m_text += s;
        } else {
            m_text += m_decoder.isValid() ? m_decoder.decode(m_bytes) : QString::fromLatin1(m_bytes);
        }
        m_bytes.clear();
    }

    void addText(const QString &s)
    {
        // Waiting bytes stand before this text in the document, so they are decoded first.
        flushBytes();
        m_text += s;
    }

    // The text gathered so far, in the format it was written in.
    void flushText(const State &st)
    {
        if (m_text.isEmpty())
            return;
        QString style;
        if (st.bold) style += QStringLiteral("font-weight:bold;");
        if (st.italic) style += QStringLiteral("font-style:italic;");
        // Both lines go into one property, because a second text-decoration would replace the
        // first.
        if (st.underline && st.strike) style += QStringLiteral("text-decoration:underline line-through;");
        else if (st.underline) style += QStringLiteral("text-decoration:underline;");
        else if (st.strike) style += QStringLiteral("text-decoration:line-through;");
        if (st.vertical) style += st.vertical > 0 ? QStringLiteral("vertical-align:super;") : QStringLiteral("vertical-align:sub;");
        // \fs21 gives 10.5pt.
        if (st.halfPoints > 0) style += QStringLiteral("font-size:%1pt;").arg(st.halfPoints / 2.0);
        // Index 0 is the automatic colour, and an index past the table is ignored; both write no
        // colour.
        if (st.colour > 0 && st.colour < m_colours.size())
            style += QStringLiteral("color:%1;").arg(m_colours.at(st.colour).name());
        if (st.highlight > 0 && st.highlight < m_colours.size())
            style += QStringLiteral("background-color:%1;").arg(m_colours.at(st.highlight).name());
        // Escaped here, before the markup is added, so a typed < prints as itself and the tags
        // stay tags.
        const QString escaped = m_text.toHtmlEscaped();
        m_text.clear();
        m_para += style.isEmpty() ? escaped : QStringLiteral("<span style=\"%1\">%2</span>").arg(style, escaped);
    }

    void closeParagraph()
    {
        // Spaces and tabs count as the control showed them.
        const QString margins = QStringLiteral("margin-top:0px; margin-bottom:0px; white-space:pre-wrap;");
        // An empty paragraph is written with Qt's own mark for one, so blank lines of the note
        // survive.
        if (m_para.isEmpty())
            m_html += QStringLiteral("<p style=\"-qt-paragraph-type:empty; %1\"><br /></p>").arg(margins);
        else if (m_st.align.isEmpty())
            m_html += QStringLiteral("<p style=\"%1\">").arg(margins) + m_para + QStringLiteral("</p>");
        else
            m_html += QStringLiteral("<p align=\"%1\" style=\"%2\">").arg(m_st.align, margins) + m_para + QStringLiteral("</p>");
        m_para.clear();
    }

    const QString m_in;
    // True when each character of m_in stands for one byte; otherwise characters from 0x80 up are
    // finished text and bypass the decoder.
    const bool m_raw;
    qsizetype m_pos = 0;
    State m_st;
    QList<State> m_stack;
    QList<QColor> m_colours;
    QByteArray m_bytes;
    QString m_text;
    QString m_para;
    QString m_html;
    QStringDecoder m_decoder;
    Picture m_pict;
    bool m_starred = false;
};

} // namespace

// Picks the reader by the RTF keyword of the picture. A kind without a branch here gives a null
// image, \wbitmap among them: it needs sizes this call does not receive, so emitPicture() handles
// it itself.
QImage pictureOf(const QByteArray &kind, const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    if (kind == "pngblip")
        return QImage::fromData(data, "PNG");
    if (kind == "jpegblip")
        return QImage::fromData(data, "JPEG");
    if (kind == "dibitmap")
        return fromDib(data);
    if (kind == "wmetafile")
        return fromWmf(data);
    if (kind == "emfblip")
        return fromEmf(data);
    return {};
}

QString toHtml(const QString &rtf)
{
    bool bytes = true;
    // One character above 0xFF shows that the text was decoded before, as bytes kept one per
    // character cannot exceed that value.
    for (QChar c : rtf)
        if (c.unicode() > 0xFF) {
            bytes = false;
            break;
        }
    return Reader(rtf, bytes).run();
}

QString toHtml(const QByteArray &rtf)
{
    // Latin-1 maps each byte to the character of the same value, so the raw mode always fits here.
    return Reader(QString::fromLatin1(rtf), true).run();
}

} // namespace RtfReader
