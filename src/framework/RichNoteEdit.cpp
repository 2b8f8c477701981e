/*
 * Lets a picture on the clipboard enter a note and lets a copied piece leave with its pictures, by
 * overriding the mime data hooks of QTextEdit and handing the picture work to RichNote.
 */
#include "framework/RichNoteEdit.h"

#include "framework/RichNote.h"

#include <QImage>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

RichNoteEdit::RichNoteEdit(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(false);
}

void RichNoteEdit::insertPicture(const QImage &picture)
{
    QTextCursor c = textCursor();
    RichNote::insertPicture(c, picture);
    // textCursor() returned a copy, so the new position and text format reach the editor only
    // here.
    setTextCursor(c);
}

bool RichNoteEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void RichNoteEdit::insertFromMimeData(const QMimeData *source)
{
    // When HTML comes with the image, the HTML is pasted, so that its text is kept too.
    if (source->hasImage() && !source->hasHtml()) {
        const QImage img = qvariant_cast<QImage>(source->imageData());
        if (!img.isNull()) {
            insertPicture(img);
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}

QMimeData *RichNoteEdit::createMimeDataFromSelection() const
{
    QMimeData *mime = QTextEdit::createMimeDataFromSelection();
    // The pictures of the piece are resources of this note only: the copy
    // carries them inside its HTML.
    QTextDocument piece;
    QTextCursor(&piece).insertFragment(textCursor().selection());
    const QString html = RichNote::store(piece, *document());
    if (!html.isEmpty())
        mime->setHtml(html);
    return mime;
}
