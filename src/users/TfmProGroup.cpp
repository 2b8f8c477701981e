/*
 * Sets up the shared group list window for the pro_group table, supplying its captions, messages
 * and the check for names already taken; the base class does the rest.
 */
#include "users/TfmProGroup.h"

#include "users/UserGroups.h"

TfmProGroup::TfmProGroup(AppContext &ctx, QWidget *owner)
    : GroupListWindow(ctx, owner,
                      {QStringLiteral("pro_group"), QStringLiteral("prp_groupName"), QStringLiteral("程序组名"),
                       QStringLiteral("程序组信息编辑"), kNoName, kDuplicate, &UserGroups::programGroupNameTaken,
                       /*dropDuplicate=*/true})
{
    setWindowTitle(kTitle);
}

void TfmProGroup::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmProGroup>(ctx, owner);
}
