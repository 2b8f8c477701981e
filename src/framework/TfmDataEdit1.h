#pragma once

#include "framework/TfmDataEdit.h"

class QFrame;

// The record window with a side panel to the right of the form, for what is
// not a plain field (a picture, a list of related rows).
class TfmDataEdit1 : public TfmDataEdit {
    Q_OBJECT
public:
    TfmDataEdit1(AppContext &ctx, QWidget *owner);

    QFrame *pnlSide;
};
