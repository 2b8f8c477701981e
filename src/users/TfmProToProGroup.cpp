/*
 * Sets up the shared assign window with the program group tree, a query listing the programs and
 * the function that stores a program's group. Its two buttons open the lists behind the groups and
 * the programs.
 */
#include "users/TfmProToProGroup.h"

#include "users/TfmProGroup.h"
#include "users/TfmProgram.h"
#include "users/UserGroups.h"

#include <QPushButton>

TfmProToProGroup::TfmProToProGroup(AppContext &ctx, QWidget *owner)
    : GroupAssignWindow(ctx, owner, QStringLiteral("程序归组"),
                        {&UserGroups::programGroupTree,
                         QStringLiteral("select  PROGRAM_NAME,id from PROGRAM order by id"),
                         {GridColumn(QStringLiteral("PROGRAM_NAME"), QStringLiteral("模块名")).count()},
                         &UserGroups::assignProgram})
{
    setWindowTitle(kTitle);
    btnGroups->setText(QStringLiteral("程序组信息"));
    btnMembers->setText(QStringLiteral("程序信息"));
    // reload() comes after the list window, so that groups changed there can show up here.
    connect(btnGroups, &QPushButton::clicked, this, [this] {
        TfmProGroup::openWindow(this->ctx(), this);
        reload();
    });
    connect(btnMembers, &QPushButton::clicked, this, [this] {
        TfmProgram::openWindow(this->ctx(), this);
        reload();
    });
}

void TfmProToProGroup::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmProToProGroup>(ctx, owner);
}
