#pragma once

#include <QString>

class QTextDocument;

// How a rich-text note (examination notes, revisit notes, a denture order's tooth
// chart) is kept in its text column. Qt has no RTF writer, so notes are stored as
// HTML with their pictures embedded as data: URIs, which round-trips text,
// formatting and pasted pictures in one column. What older installations stored
// (RTF as the Windows rich-edit control writes it) and plain text are read too,
// so a migrated clinic loses none of its notes.
namespace RichNote {

enum class Form { Empty, Html, Rtf, Plain };

// What a stored value is, by its first characters.
Form formOf(const QString &stored);

// Fills the document from a stored value of any form. Embedded pictures become
// document resources, so an editor shows them and store() writes them back.
void load(QTextDocument &doc, const QString &stored);

// The value to store: HTML with every picture the document shows embedded.
// An empty document stores as an empty string.
QString store(const QTextDocument &doc);

// The same note as HTML for a printed page (pictures embedded).
QString toHtml(const QString &stored);

// The note's text without formatting (searches, grid cells, previews).
QString toPlainText(const QString &stored);

} // namespace RichNote
