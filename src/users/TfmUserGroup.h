#pragma once

#include "users/GroupListWindow.h"

// The user groups ("用户组信息"): at most nine, each with a unique name.
class TfmUserGroup : public GroupListWindow {
    Q_OBJECT
public:
    TfmUserGroup(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("用户组信息");
    static inline const QString kNoName = QStringLiteral("用户组名不能为空!");
    static inline const QString kDuplicate = QStringLiteral("用户组名已经存在,请更名或添加其他符号以示区别!");

    static void openWindow(AppContext &ctx, QWidget *owner);
};
