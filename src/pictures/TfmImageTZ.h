#pragma once

#include "framework/TfmBase.h"

#include <QByteArray>
#include <QImage>

class PictureView;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

// "图像调整": shows one picture large to zoom, rotate, crop, resize and save it.
// The caller hands the picture over as JPEG data and takes the adjusted
// picture back when the window has closed (unchanged when nothing was done).
class TfmImageTZ : public TfmBase {
    Q_OBJECT
public:
    TfmImageTZ(AppContext &ctx, QWidget *owner, const QByteArray &jpeg);

    // Shows the window modally and returns the picture as JPEG afterwards.
    static QByteArray adjust(AppContext &ctx, QWidget *owner, const QByteArray &jpeg);

    QImage picture() const;
    QByteArray pictureJpeg() const;
    void setPicture(const QImage &image);

    PictureView *ImageEnView1;
    QPushButton *btnZoomIn;
    QPushButton *btnZoomOut;
    QPushButton *btnRotateRight;
    QPushButton *btnRotateLeft;
    QPushButton *btnFit;
    QPushButton *btnActual;
    QPushButton *btnGetCrop;
    QPushButton *btnApplyCrop;
    QPushButton *btnSave;
    QCheckBox *chkResize;
    QWidget *pnlResize;
    QLineEdit *edtWidth;
    QPushButton *btnResize;

    static inline const QString kNoSelection = QStringLiteral("请先用鼠标在图像上框选要裁剪的区域!");
    static inline const QString kNoClipboardPicture = QStringLiteral("剪贴板中没有图像,请先获得裁剪!");
    static inline const QString kBadWidth = QStringLiteral("宽度必须是1到10000之间的整数!");

    void getCrop();
    void applyCrop();
    void resizePicture();
    void savePicture();

protected:
    // The large-picture window: the same without cropping and resizing.
    TfmImageTZ(AppContext &ctx, QWidget *owner, const QByteArray &jpeg, bool cropAndResize);
    void showEvent(QShowEvent *event) override;
    // Runs W modally on the picture; the adjusted picture, or the one given
    // when W may not open or the picture could not be read.
    template <class W>
    static QByteArray runAdjust(AppContext &ctx, QWidget *owner, const QByteArray &jpeg)
    {
        W *w = TfmBase::create<W>(ctx, owner, jpeg);
        if (!w)
            return jpeg;
        w->exec();
        const QByteArray out = w->pictureJpeg();
        delete w;
        return out.isEmpty() ? jpeg : out;
    }

private:
    void updateTitle();
    bool m_placed = false;
};
