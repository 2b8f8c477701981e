/*
 * Shows one picture in a dialog where it can be zoomed, turned, cropped, resized and saved as
 * JPEG. ImageEnView1 holds the working picture: the editing commands read it through picture() and
 * put the result back through setPicture(), which also refreshes the size in the title. Cropping
 * takes two steps joined by the system clipboard, getCrop() copying the selection there and
 * applyCrop() taking the clipboard picture as the new one. A caller normally goes through
 * adjust(), which runs the dialog modally and encodes the picture it holds on closing.
 */
#include "pictures/TfmImageTZ.h"

#include "common/WindowRoutines.h"
#include "pictures/PictureOps.h"
#include "pictures/PictureView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QSaveFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Delegates to the protected constructor with cropping and resizing switched on, then sets the
// starting size. A derived window can pass false there and choose a size of its own.
TfmImageTZ::TfmImageTZ(AppContext &ctx, QWidget *owner, const QByteArray &jpeg) : TfmImageTZ(ctx, owner, jpeg, true)
{
    resize(686, 543);
}

// Builds every control whatever cropAndResize says; the flag only hides the crop buttons and the
// resize box. The member pointers are therefore valid in both forms of the window.
TfmImageTZ::TfmImageTZ(AppContext &ctx, QWidget *owner, const QByteArray &jpeg, bool cropAndResize)
    : TfmBase(ctx, owner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    ImageEnView1 = Named(new PictureView(this), QStringLiteral("ImageEnView1"), QStringLiteral("图像"));

    auto button = [this](const QString &caption, const QString &name, const QString &hint) {
        auto *b = Named(new QPushButton(caption, this), name, caption);
        b->setToolTip(hint.isEmpty() ? caption : hint);
        // Without this a push button in a dialog can become the one that Enter presses, so Enter
        // typed in the width box could set off an unrelated command.
        b->setAutoDefault(false);
        return b;
    };
    btnZoomIn = button(QStringLiteral("放大"), QStringLiteral("btnZoomIn"), {});
    btnZoomOut = button(QStringLiteral("缩小"), QStringLiteral("btnZoomOut"), {});
    btnRotateRight = button(QStringLiteral("右转"), QStringLiteral("btnRotateRight"), QStringLiteral("顺时针旋转90度"));
    btnRotateLeft = button(QStringLiteral("左转"), QStringLiteral("btnRotateLeft"), QStringLiteral("逆时针旋转90度"));
    btnFit = button(QStringLiteral("适合窗口大小"), QStringLiteral("btnFit"), {});
    btnActual = button(QStringLiteral("实际大小"), QStringLiteral("btnActual"), {});
    btnGetCrop = button(QStringLiteral("获得裁剪"), QStringLiteral("btnGetCrop"), QStringLiteral("把框选的区域复制为图像"));
    btnApplyCrop = button(QStringLiteral("应用裁剪"), QStringLiteral("btnApplyCrop"), QStringLiteral("用复制的图像替换当前图像"));
    btnSave = button(QStringLiteral("Save"), QStringLiteral("btnSave"), QStringLiteral("保存为JPEG文件"));
    chkResize = Named(new QCheckBox(QStringLiteral("更改大小"), this), QStringLiteral("chkResize"));

    pnlResize = new QWidget(this);
    pnlResize->setObjectName(QStringLiteral("pnlResize"));
    edtWidth = Named(new QLineEdit(QStringLiteral("400"), pnlResize), QStringLiteral("edtWidth"), QStringLiteral("宽度"));
    // The validator limits what can be typed, but btnResize can still be clicked on an unfinished
    // entry such as an empty box, so resizePicture() parses the text again.
    edtWidth->setValidator(new QIntValidator(1, 10000, edtWidth));
    edtWidth->setMaximumWidth(80);
    btnResize = Named(new QPushButton(QStringLiteral("修改"), pnlResize), QStringLiteral("btnResize"));
    btnResize->setAutoDefault(false);
    auto *rl = new QHBoxLayout(pnlResize);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addStretch(1);
    rl->addWidget(new QLabel(QStringLiteral("宽度:"), pnlResize));
    rl->addWidget(edtWidth);
    rl->addWidget(btnResize);
    // Starts hidden to match the unchecked chkResize; from then on the toggled signal alone shows
    // and hides it.
    pnlResize->hide();

    auto *bar = new QHBoxLayout;
    bar->setSpacing(6);
    for (QWidget *w : std::initializer_list<QWidget *>{btnZoomIn, btnZoomOut, btnRotateRight, btnRotateLeft, btnFit,
                                                       btnActual, btnGetCrop, btnApplyCrop, btnSave, chkResize})
        bar->addWidget(w);
    bar->addStretch(1);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->setSpacing(6);
    lay->addWidget(ImageEnView1, 1);
    lay->addWidget(pnlResize);
    lay->addLayout(bar);

    btnGetCrop->setVisible(cropAndResize);
    btnApplyCrop->setVisible(cropAndResize);
    chkResize->setVisible(cropAndResize);

    connect(btnZoomIn, &QPushButton::clicked, this, [this] { ImageEnView1->setZoom(ImageEnView1->zoom() * 2); });
    connect(btnZoomOut, &QPushButton::clicked, this, [this] { ImageEnView1->setZoom(ImageEnView1->zoom() / 2); });
    // Turns work on the picture as it stands now, so they add up: two clicks to the right give 180
    // degrees.
    connect(btnRotateRight, &QPushButton::clicked, this, [this] { setPicture(PictureOps::rotateRight(picture())); });
    connect(btnRotateLeft, &QPushButton::clicked, this, [this] { setPicture(PictureOps::rotateLeft(picture())); });
    connect(btnFit, &QPushButton::clicked, ImageEnView1, &PictureView::fitToWindow);
    connect(btnActual, &QPushButton::clicked, this, [this] { ImageEnView1->setZoom(1.0); });
    connect(btnGetCrop, &QPushButton::clicked, this, &TfmImageTZ::getCrop);
    connect(btnApplyCrop, &QPushButton::clicked, this, &TfmImageTZ::applyCrop);
    connect(btnSave, &QPushButton::clicked, this, &TfmImageTZ::savePicture);
    connect(chkResize, &QCheckBox::toggled, pnlResize, &QWidget::setVisible);
    connect(btnResize, &QPushButton::clicked, this, &TfmImageTZ::resizePicture);

    // Comes last because setPicture() needs ImageEnView1 to exist.
    setPicture(PictureOps::fromData(jpeg));
}

QByteArray TfmImageTZ::adjust(AppContext &ctx, QWidget *owner, const QByteArray &jpeg)
{
    return runAdjust<TfmImageTZ>(ctx, owner, jpeg);
}

QImage TfmImageTZ::picture() const { return ImageEnView1->image(); }

QByteArray TfmImageTZ::pictureJpeg() const { return PictureOps::toJpeg(picture()); }

void TfmImageTZ::setPicture(const QImage &image)
{
    ImageEnView1->setImage(image);
    updateTitle();
}

void TfmImageTZ::updateTitle() { setWindowTitle(PictureOps::sizeTitle(picture().size())); }

// The placing and the first zoom are done on the first show only, guarded by m_placed, so hiding
// and showing the window again keeps the user's position and zoom.
void TfmImageTZ::showEvent(QShowEvent *event)
{
    TfmBase::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        // The size is noted before centring and set again after it, so the window keeps it
        // whatever centring does; the second centring then works from that final size.
        const QSize keep = size();
        CenterOnScreen(this);
        resize(keep);
        CenterOnScreen(this);
        // A picture larger than the view starts fitted; a small one at its own size.
        const QSize view = ImageEnView1->viewport()->size();
        // One side too large is enough: a 300 × 2000 picture in a 660 × 440 view is fitted because
        // of its height alone. The view is measured after the resize above, when its size has
        // settled.
        if (picture().width() > view.width() || picture().height() > view.height())
            ImageEnView1->fitToWindow();
    }
}

// Leaves the shown picture as it is; the selected part goes to the clipboard, replacing what was
// there, and waits for applyCrop(). A null part, as with no selection, ends in a warning and
// leaves the clipboard alone.
void TfmImageTZ::getCrop()
{
    const QImage part = PictureOps::crop(picture(), ImageEnView1->selection());
    if (part.isNull()) {
        ctx().prompter.MsgWarn(kNoSelection);
        return;
    }
    if (QClipboard *cb = QGuiApplication::clipboard())
        cb->setImage(part);
}

// Takes whatever image the clipboard holds, so a picture copied in another program is accepted as
// well as one from getCrop().
void TfmImageTZ::applyCrop()
{
    QClipboard *cb = QGuiApplication::clipboard();
    const QImage part = cb ? cb->image() : QImage();
    if (part.isNull()) {
        ctx().prompter.MsgWarn(kNoClipboardPicture);
        return;
    }
    setPicture(part);
    ImageEnView1->fitToWindow();
}

void TfmImageTZ::resizePicture()
{
    bool ok = false;
    const int width = edtWidth->text().trimmed().toInt(&ok);
    // Text that is no number, a width above 10000 and a null result from resizeToWidth() all end
    // as a null image and share one message. For example, "20000" parses but is stopped by the
    // limit before any scaling.
    const QImage scaled = ok && width <= 10000 ? PictureOps::resizeToWidth(picture(), width) : QImage();
    if (scaled.isNull()) {
        ctx().prompter.MsgWarn(kBadWidth);
        return;
    }
    setPicture(scaled);
}

void TfmImageTZ::savePicture()
{
    const QString chosen = ctx().prompter.SaveFileName(QStringLiteral("保存图像"), QStringLiteral("JPEG 图像 (*.jpg)"));
    if (chosen.isEmpty())
        return;
    const QString path = PictureOps::jpegFileName(chosen);
    const QByteArray data = pictureJpeg();
    // Written whole or not at all: a file already there is never left half overwritten.
    QSaveFile f(path);
    // The tests run in order and stop at the first failure: nothing to write, file not opened,
    // fewer bytes written than given, or commit refused. Until commit() succeeds the data sits in
    // a temporary file, which QSaveFile discards when it is destroyed.
    if (data.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        ctx().prompter.MsgWarn(QStringLiteral("图像保存失败: ") + path);
        return;
    }
}
