/*
 * Sets up the generic drag-and-drop assignment window for users: the base gets the group tree
 * loader, the user query with its columns, and UserAccounts::assignToGroup as the function that
 * stores an assignment.
 */
#include "users/TfmUserToGroup.h"

#include "users/TfmUserGroup.h"
#include "users/TfmUserMange.h"
#include "users/UserAccounts.h"

#include <QPushButton>

TfmUserToGroup::TfmUserToGroup(AppContext &ctx, QWidget *owner)
    : GroupAssignWindow(ctx, owner, QStringLiteral("用户归群"),
                        {&UserGroups::userGroupTree,
                         QStringLiteral("select  USERNAME,sex,PHONE,ADDRESS,id  from user_info order by id"),
                         {GridColumn(QStringLiteral("USERNAME"), QStringLiteral("用户")).count(),
                          GridColumn(QStringLiteral("sex"), QStringLiteral("性别")).wide(50),
                          GridColumn(QStringLiteral("PHONE"), QStringLiteral("电话")),
                          GridColumn(QStringLiteral("ADDRESS"), QStringLiteral("地址"))},
                         &UserAccounts::assignToGroup})
{
    setWindowTitle(kTitle);
    btnGroups->setText(QStringLiteral("用户组信息"));
    btnMembers->setText(QStringLiteral("用户信息"));
    // The tree and the list were read before the modal window opened, so they are reloaded on its
    // return to show groups that were added, renamed or deleted there. The user button below does
    // the same.
    connect(btnGroups, &QPushButton::clicked, this, [this] {
        TfmUserGroup::openWindow(this->ctx(), this);
        reload();
    });
    connect(btnMembers, &QPushButton::clicked, this, [this] {
        TfmUserMange::openWindow(this->ctx(), this);
        reload();
    });
}

void TfmUserToGroup::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmUserToGroup>(ctx, owner);
}
