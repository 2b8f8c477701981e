#pragma once

#include "framework/TfmBase.h"

// A window that is destroyed when it closes and never refuses a close request.
class TfmBaseChild : public TfmBase {
    Q_OBJECT
public:
    TfmBaseChild(AppContext &ctx, QWidget *owner);
};
