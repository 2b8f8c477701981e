#pragma once

#include "framework/TfmBaseChildBrowse.h"

// The shades of the pieces ("加工色号信息"): the list, and the picker of the
// processing orders.
class TfmSehao : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmSehao(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("加工色号信息");
    static inline const QString kNoRecord = QStringLiteral("目前还没有记录,请先添加记录!");

    static void openWindow(AppContext &ctx, QWidget *owner);
    // Opens on the shade currentId; typing finds by spelling code. The chosen
    // row, nothing when closed without choosing.
    static std::optional<PickedRow> pickShade(AppContext &ctx, QWidget *owner, const QVariant &currentId = {});

};
