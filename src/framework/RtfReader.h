#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reads the RTF that the Windows rich-edit control wrote into note columns of
// older installations: text in the document's code page (GBK for Chinese
// Windows) or as \uN, paragraphs and their alignment, bold, italic, underline,
// strike-out, font size, colour, and the pictures pasted into the note (PNG,
// JPEG, device-independent bitmaps, and Windows metafiles or pasted objects
// that carry such a bitmap). A picture that cannot be read is left out: a note
// never shows picture data as text.
namespace RtfReader {

// The RTF as HTML; pictures come as data: URIs.
QString toHtml(const QByteArray &rtf);
// The same from a text column. A column filled byte for byte holds only
// characters up to U+00FF, which are the bytes; one whose text was already
// decoded keeps its characters as they are.
QString toHtml(const QString &rtf);

// The picture inside the data of a \pict group, by its kind ("pngblip",
// "jpegblip", "dibitmap", "wmetafile", "emfblip"); null when it cannot be read.
QImage pictureOf(const QByteArray &kind, const QByteArray &data);

} // namespace RtfReader
