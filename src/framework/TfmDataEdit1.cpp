/*
 * Adds a frame beside the form whose vertical layout starts empty; derived windows fill that
 * layout, and the form keeps the spare width.
 */
#include "framework/TfmDataEdit1.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

TfmDataEdit1::TfmDataEdit1(AppContext &ctx, QWidget *owner) : TfmDataEdit(ctx, owner)
{
    pnlSide = new QFrame(this);
    pnlSide->setObjectName(QStringLiteral("pnlSide"));
    pnlSide->setFrameShape(QFrame::NoFrame);
    auto *lay = new QVBoxLayout(pnlSide);
    lay->setContentsMargins(4, 12, 12, 12);
    body()->addWidget(pnlSide);
}
