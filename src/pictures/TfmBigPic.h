#pragma once

#include "pictures/TfmImageTZ.h"

// "大图设置": a patient picture shown large to zoom, rotate and save; the
// picture adjustment window without cropping and resizing.
class TfmBigPic : public TfmImageTZ {
    Q_OBJECT
public:
    TfmBigPic(AppContext &ctx, QWidget *owner, const QByteArray &jpeg);

    static QByteArray adjust(AppContext &ctx, QWidget *owner, const QByteArray &jpeg);
};
