#pragma once

#include <QTextEdit>

// The rich-text box of the notes: pictures pasted from the clipboard (a tooth
// symbol, a screenshot) become part of the note, and a copied piece of a note
// carries its pictures to another note. Stored through RichNote (FieldBinder).
class RichNoteEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit RichNoteEdit(QWidget *parent = nullptr);

    // Inserts a picture at the caret.
    void insertPicture(const QImage &picture);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
};
