#pragma once

#include "framework/TfmBaseChildBrowse.h"

// The price list ("收费项目"): every charge item with its price and unit.
class TfmSfXmInfo : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmSfXmInfo(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("收费项目");
    static inline const QString kNoRecord = QStringLiteral("目前没有记录,请添加新记录!");

    // The menu command "收费项目": the list, modally.
    static void openWindow(AppContext &ctx, QWidget *owner);

};
