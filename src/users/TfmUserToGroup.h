#pragma once

#include "users/GroupAssignWindow.h"

// "用户归群操作": users are put into groups by dragging them onto the tree.
class TfmUserToGroup : public GroupAssignWindow {
    Q_OBJECT
public:
    TfmUserToGroup(AppContext &ctx, QWidget *owner);
    static inline const QString kTitle = QStringLiteral("用户归群操作");
    static void openWindow(AppContext &ctx, QWidget *owner);
};
