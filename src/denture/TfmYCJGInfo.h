#pragma once

#include "framework/TfmBaseChildBrowse.h"

// The dental laboratories the clinic orders from ("义齿加工厂信息"): the list,
// and the picker of the processing orders.
class TfmYCJGInfo : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmYCJGInfo(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("义齿加工厂信息");
    static inline const QString kNoRecord = QStringLiteral("目前没有记录,请添加新记录!");

    static void openWindow(AppContext &ctx, QWidget *owner);
    // Opens on the laboratory currentId; typing finds by spelling code. The
    // chosen row, nothing when closed without choosing.
    static std::optional<PickedRow> pickLaboratory(AppContext &ctx, QWidget *owner, const QVariant &currentId = {});

};
