#pragma once

#include "users/GroupListWindow.h"

// The program groups ("程序组信息"), each with a unique name; they only sort the
// programs in the permission window.
class TfmProGroup : public GroupListWindow {
    Q_OBJECT
public:
    TfmProGroup(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("程序组信息");
    static inline const QString kNoName = QStringLiteral("程序组名不能为空!");
    static inline const QString kDuplicate = QStringLiteral("程序组名已经存在,请更名或添加其他符号以示区别!");

    static void openWindow(AppContext &ctx, QWidget *owner);
};
