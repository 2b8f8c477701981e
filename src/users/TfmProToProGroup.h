#pragma once

#include "users/GroupAssignWindow.h"

// "程序归组信息": programs are put into program groups by dragging them onto the tree.
class TfmProToProGroup : public GroupAssignWindow {
    Q_OBJECT
public:
    TfmProToProGroup(AppContext &ctx, QWidget *owner);
    static inline const QString kTitle = QStringLiteral("程序归组信息");
    static void openWindow(AppContext &ctx, QWidget *owner);
};
