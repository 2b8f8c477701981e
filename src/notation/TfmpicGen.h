#pragma once

#include "notation/ToothSymbolWindow.h"

// "符号生成": the tooth-position symbol of permanent teeth, 1 to 8 per quadrant.
class TfmpicGen : public ToothSymbolWindow {
    Q_OBJECT
public:
    TfmpicGen(AppContext &ctx, QWidget *owner);
    static inline const QString kTitle = QStringLiteral("符号生成");
};
