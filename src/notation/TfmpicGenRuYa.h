#pragma once

#include "notation/ToothSymbolWindow.h"

// "生成乳牙图": the tooth-position symbol of deciduous teeth, Ⅰ to Ⅴ per quadrant.
class TfmpicGenRuYa : public ToothSymbolWindow {
    Q_OBJECT
public:
    TfmpicGenRuYa(AppContext &ctx, QWidget *owner);
    static inline const QString kTitle = QStringLiteral("生成乳牙图");
};
