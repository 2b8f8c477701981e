#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// The text layer of the PDFs the program writes. Qt names each glyph in a font's
// ToUnicode map by the first code point the font maps to it, and the CJK fonts
// map the Kangxi radicals (U+2F00…) and the radicals supplement (U+2E80…) to the
// glyphs of the ideographs they look like: 口 came out as U+2F1D, 齿 as U+2EEE,
// so a search for 口腔 in a saved receipt found nothing. A tab shares the space's
// glyph the same way. repair() names those glyphs by the ideograph (or the space)
// instead, in place: every value keeps its length, so no offset in the file moves.
namespace PdfText {

// The ideograph a radical's glyph stands for in the program's CJK font; the code
// point itself when it is no radical with such an ideograph.
char16_t ideographOf(char16_t codePoint);
void repair(QByteArray &pdf);
// For a PDF written by a printer straight to its file.
bool repairFile(const QString &path);

} // namespace PdfText
