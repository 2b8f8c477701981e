/*
 * Lets the user fill a picture box from a file or the clipboard, or empty it, as part of editing a
 * record. Each command first makes sure that the row is being added or edited, then changes the
 * box, which setPictureField() binds to a field of the record. Files are scaled to the width in
 * reSize on the way in, while clipboard pictures go in at their own size.
 */
#include "framework/TfmDataPicEdit.h"

#include "common/ImageRoutines.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfmDataPicEdit::TfmDataPicEdit(AppContext &ctx, QWidget *owner) : TfmDataEdit1(ctx, owner)
{
    DBImageEx1 = new PictureBox(pnlSide);
    DBImageEx1->setMinimumSize(180, 220);
    reSize = new QLineEdit(QStringLiteral("200"), pnlSide);
    reSize->setObjectName(QStringLiteral("reSize"));
    reSize->setAccessibleName(QStringLiteral("大小"));
    // The validator lets the user pass through unfinished input such as "1" or an empty box, so
    // loadPicture() applies the lower limit again.
    reSize->setValidator(new QIntValidator(16, 4000, reSize));
    reSize->setMaximumWidth(60);
    reSize->setToolTip(QStringLiteral("载入图片时缩放到的宽度(像素)"));
    btnLoad = new QPushButton(pnlSide);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnLoad->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    btnLoad->setAccessibleName(QStringLiteral("载入图片"));
    btnLoad->setToolTip(QStringLiteral("载入图片"));
    btnPaste = new QPushButton(pnlSide);
    btnPaste->setObjectName(QStringLiteral("btnPaste"));
    btnPaste->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    btnPaste->setAccessibleName(QStringLiteral("粘贴图片"));
    btnPaste->setToolTip(QStringLiteral("粘贴图片"));
    btnClear = new QPushButton(QStringLiteral("删"), pnlSide);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClear->setAccessibleName(QStringLiteral("删除图片"));
    btnClear->setToolTip(QStringLiteral("删除图片"));
    for (QPushButton *b : {btnLoad, btnPaste, btnClear})
        b->setFixedWidth(36);

    auto *row = new QHBoxLayout;
    auto *sizeLabel = new QLabel(QStringLiteral("大小:"), pnlSide);
    sizeLabel->setBuddy(reSize);
    row->addWidget(sizeLabel);
    row->addWidget(reSize);
    row->addStretch();
    row->addWidget(btnLoad);
    row->addWidget(btnPaste);
    row->addWidget(btnClear);
    // The cast relies on the base constructor giving pnlSide a QVBoxLayout; changing the layout
    // type there breaks this line.
    auto *lay = static_cast<QVBoxLayout *>(pnlSide->layout());
    lay->addWidget(DBImageEx1, 1);
    lay->addLayout(row);

    connect(btnLoad, &QPushButton::clicked, this, &TfmDataPicEdit::loadPicture);
    connect(btnPaste, &QPushButton::clicked, this, &TfmDataPicEdit::pastePicture);
    connect(btnClear, &QPushButton::clicked, this, &TfmDataPicEdit::clearPicture);
}

// Needs to be called by the derived window, as nothing here ties the box to a field otherwise.
void TfmDataPicEdit::setPictureField(const QString &field)
{
    binder->bind(DBImageEx1, field);
}

// Starts an edit when none is running, which passes the edit-right hook. Without a current row it
// returns false and no edit begins.
bool TfmDataPicEdit::ensureEditing()
{
    if (ADOQueryMaster->isEditing())
        return true;
    return ADOQueryMaster->currentRow() >= 0 && ADOQueryMaster->edit();
}

// The file is chosen before ensureEditing(), so cancelling the dialog does not put the row into
// edit.
bool TfmDataPicEdit::loadPicture()
{
    const QString file = ctx().prompter.OpenFileName(
        QStringLiteral("选择图片"), QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif);;所有文件 (*)"));
    if (file.isEmpty() || !ensureEditing())
        return false;
    // An empty box reads as 0 and "5" as 5, and both become 16.
    const int width = qMax(16, reSize->text().toInt());
    QString error;
    const QString scaled = MakeThumbnail(file, width, ctx().folder.path(), &error);
    QFile f(scaled);
    // The empty path is tested first so open() is not tried on it. When the scaling gave no error
    // text, the message names the chosen file instead.
    if (scaled.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        ctx().prompter.ShowError(QStringLiteral("无法读取图片: ") + (error.isEmpty() ? file : error));
        return false;
    }
    // Unlike the old program, a picture on the clipboard does not replace the file just chosen.
    DBImageEx1->changeImageData(f.readAll());
    return true;
}

// The clipboard is checked before the edit starts, so a missing picture leaves the row's state
// alone.
bool TfmDataPicEdit::pastePicture()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasImage()) {
        ctx().prompter.MsgWarn(kNoClipboardPicture);
        return false;
    }
    if (!ensureEditing())
        return false;
    DBImageEx1->changeImage(qvariant_cast<QImage>(mime->imageData()), "PNG");
    return true;
}

// Empty data stands for no picture. Like the other changes, it can still be undone by cancelling
// the edit.
bool TfmDataPicEdit::clearPicture()
{
    if (!ensureEditing())
        return false;
    DBImageEx1->changeImageData({});
    return true;
}
