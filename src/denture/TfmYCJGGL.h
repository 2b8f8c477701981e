#pragma once

#include "framework/TfmBaseChildBrowse.h"

// The denture processing orders ("义齿加工管理"), newest first, with cost,
// patient amount and profit per order and their totals, when each order is due,
// and overdue orders marked. Orders are added and changed in TfmYCJGGL_Edit.
class TfmYCJGGL : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmYCJGGL(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("义齿加工管理");
    static inline const QString kNoRecord = QStringLiteral("目前还没有记录,请先添加记录!");

    // The main menu's "义齿加工管理".
    static void openWindow(AppContext &ctx, QWidget *owner);
};
