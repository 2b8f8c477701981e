/*
 * Sets up the generic group list for the user_group table by handing the base its name field,
 * texts and duplicate check, then adds a note and a hook that limit how many groups can be added.
 */
#include "users/TfmUserGroup.h"
#include "common/StoreGuard.h"

#include "users/UserGroups.h"

#include <QLabel>
#include <QVBoxLayout>

TfmUserGroup::TfmUserGroup(AppContext &ctx, QWidget *owner)
    : GroupListWindow(ctx, owner,
                      {QStringLiteral("user_group"), QStringLiteral("user_groupName"), QStringLiteral("用户组名"),
                       QStringLiteral("用户组信息编辑"), kNoName, kDuplicate, &UserGroups::userGroupNameTaken})
{
    setWindowTitle(kTitle);
    auto *note = new QLabel(UserGroups::kLimitNote, client());
    note->setObjectName(QStringLiteral("lbLimit"));
    note->setStyleSheet(QStringLiteral("color: #a33;"));
    // Index 0 puts the note above the list. The cast is unchecked, so the layout of client() must
    // stay a QVBoxLayout.
    static_cast<QVBoxLayout *>(client()->layout())->insertWidget(0, note);

    // After the rights check the base added first.
    ADOQueryMaster->addBeforeInsert([this](RecordSet &) {
        // Asked again at each insert, so groups added or deleted meanwhile count. Returning false
        // cancels the insert; a failed query also cancels it, but without the limit message.
        bool may = false;
        if (!runGuarded(this->ctx().prompter, [&] { may = UserGroups::canAddGroup(this->ctx().db); }))
            return false;
        if (may)
            return true;
        this->ctx().prompter.MsgWarn(UserGroups::kLimitReached);
        return false;
    });
}

void TfmUserGroup::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmUserGroup>(ctx, owner);
}
