/*
 * Marks the window to delete itself on closing; runModal() lifts that.
 */
#include "framework/TfmBaseChild.h"

TfmBaseChild::TfmBaseChild(AppContext &ctx, QWidget *owner) : TfmBase(ctx, owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
}
