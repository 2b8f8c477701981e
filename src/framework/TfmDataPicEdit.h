#pragma once

#include "framework/PictureBox.h"
#include "framework/TfmDataEdit1.h"

class QLineEdit;
class QPushButton;

// The record window with a picture ("图片编辑模板"): a picture box bound to a
// picture field, a width for loaded pictures, and load, paste and clear. The
// picture reaches the store when the record is saved.
class TfmDataPicEdit : public TfmDataEdit1 {
    Q_OBJECT
public:
    TfmDataPicEdit(AppContext &ctx, QWidget *owner);

    static inline const QString kNoClipboardPicture = QStringLiteral("剪贴板中没有图片!");

    PictureBox *DBImageEx1;
    QLineEdit *reSize;     // "大小:" the width a loaded picture is scaled to
    QPushButton *btnLoad;
    QPushButton *btnPaste;
    QPushButton *btnClear; // "删"

    // Chooses a picture file, scales it to the width in reSize and puts it in the box.
    bool loadPicture();
    // Puts the picture on the clipboard in the box.
    bool pastePicture();
    bool clearPicture();

protected:
    // The picture field the box shows (the derived window names it).
    void setPictureField(const QString &field);

private:
    bool ensureEditing();
};
