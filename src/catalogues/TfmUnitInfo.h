#pragma once

#include "framework/TfmBaseChildBrowse.h"

// The clinic's own record ("企业单位信息设置"): shown and changed here, never added.
class TfmUnitInfo : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmUnitInfo(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("企业单位信息设置");
    static inline const QString kNoRecord = QStringLiteral("目前没有记录,请添加新记录!");
    static inline const QString kLastRow = QStringLiteral("企业单位信息至少要保留一条,不能删除!");

    static void openWindow(AppContext &ctx, QWidget *owner);
    // The last clinic record is kept.
    void deleteClicked() override;

protected:
    void addRecord() override {} // the clinic record is never added
};
