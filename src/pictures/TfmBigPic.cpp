/*
 * Opens TfmImageTZ with its last argument false and a fixed starting size.
 */
#include "pictures/TfmBigPic.h"

TfmBigPic::TfmBigPic(AppContext &ctx, QWidget *owner, const QByteArray &jpeg) : TfmImageTZ(ctx, owner, jpeg, false)
{
    resize(809, 609);
}

QByteArray TfmBigPic::adjust(AppContext &ctx, QWidget *owner, const QByteArray &jpeg)
{
    return runAdjust<TfmBigPic>(ctx, owner, jpeg);
}
