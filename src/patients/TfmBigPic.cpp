/*
 * Shows one JPEG in a modal window for adjustment and hands back the result, or the original bytes
 * when there is none.
 */
#include "patients/TfmBigPic.h"

TfmBigPic::TfmBigPic(AppContext &ctx, QWidget *owner, const QByteArray &jpeg) : TfmImageTZ(ctx, owner, jpeg, false)
{
    resize(809, 609);
}

QByteArray TfmBigPic::adjust(AppContext &ctx, QWidget *owner, const QByteArray &jpeg)
{
    TfmBigPic *w = TfmBase::create<TfmBigPic>(ctx, owner, jpeg);
    if (!w)
        return jpeg;
    w->exec();
    const QByteArray out = w->pictureJpeg();
    delete w;
    return out.isEmpty() ? jpeg : out;
}
