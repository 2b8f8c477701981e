#pragma once

#include <QImage>
#include <QString>
#include <QVariant>

class QTextCursor;
class QTextDocument;

// How a rich-text note (examination notes, revisit notes, a denture order's tooth
// chart) is kept in its text column. Qt has no RTF writer, so notes are stored as
// HTML with their pictures embedded as data: URIs, which round-trips text,
// formatting and pasted pictures in one column. What older installations stored
// (RTF as the Windows rich-edit control writes it) and plain text are read too,
// so a migrated clinic loses none of its notes.
namespace RichNote {

enum class Form { Empty, Html, Rtf, Plain };

// The text of a note column as read from the store. Note columns are binary:
// RTF keeps its bytes (one character each, as the reader wants them), anything
// else is UTF-8; the NUL the rich-edit control wrote after its RTF is dropped.
QString fromColumn(const QVariant &value);

// What a stored value is, by its first characters.
Form formOf(const QString &stored);

// Fills the document from a stored value of any form. Embedded pictures become
// document resources, so an editor shows them and store() writes them back.
void load(QTextDocument &doc, const QString &stored);

// The value to store: HTML with every picture the document shows embedded.
// An empty document stores as an empty string.
QString store(const QTextDocument &doc);
// The same for a piece of a note (a copied selection): its pictures are looked
// up in the note it came from.
QString store(const QTextDocument &piece, const QTextDocument &pictures);

// Inserts a picture at the cursor as a resource of its document, shown at its
// size in device-independent pixels, so store() keeps it with the note.
void insertPicture(QTextCursor &cursor, const QImage &picture);

// The same note as HTML for a printed page (pictures embedded).
QString toHtml(const QString &stored);

// The note's text without formatting (searches, grid cells, previews).
QString toPlainText(const QString &stored);

} // namespace RichNote
