/*
 * Lists the rows of USER_INFO and guards the two actions that concern accounts: deleting a user
 * and resetting a password. The base window does the browsing and opens TfmUserMangeEdit for a
 * single record. Deletes are tested twice by the same function, in deleteClicked() before the base
 * acts and in a before-delete hook on the record set. A reset bypasses the record set and goes
 * through UserAccounts, because kSelect does not read the password column.
 */
#include "users/TfmUserMange.h"
#include "common/StoreGuard.h"

#include "users/TfmUserMangeEdit.h"
#include "users/UserAccounts.h"

#include <QAction>
#include <QPushButton>

TfmUserMange::TfmUserMange(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setRecordEditor<TfmUserMangeEdit>(kNoRecord);
    setWindowTitle(kTitle);
    setHint(QStringLiteral("USER_INFO"));
    setListSql(kSelect);
    // The key and the audit columns are not offered by find.
    for (const char *f : {"ID", "COMPANYID", "CREATEMAN", "CREATEDATE", "CREATETIME", "MODIFYMAN", "MODIFYDATE", "MODIFYTIME"}) {
        ADOQueryMaster->setFieldTag(QString::fromLatin1(f), 1);
        ADOQueryMaster->setFieldVisible(QString::fromLatin1(f), false);
    }
    setColumns({
        GridColumn(QStringLiteral("USERNAME"), QStringLiteral("用户名")).count(),
        GridColumn(QStringLiteral("SEX"), QStringLiteral("性别")).wide(50),
        GridColumn(QStringLiteral("BIRTHDAY"), QStringLiteral("生日")).fmt(QStringLiteral("yyyy-MM-dd")),
        GridColumn(QStringLiteral("SCHOOL"), QStringLiteral("毕业学校")),
        GridColumn(QStringLiteral("QQ"), QStringLiteral("QQ")),
        GridColumn(QStringLiteral("EMAIL"), QStringLiteral("EMAIL")),
        GridColumn(QStringLiteral("MSN"), QStringLiteral("MSN")),
        GridColumn(QStringLiteral("ADDRESS"), QStringLiteral("详细地址")),
        GridColumn(QStringLiteral("PHONE"), QStringLiteral("联系电话")),
        GridColumn(QStringLiteral("SMEMO"), QStringLiteral("备注")),
    });
    // The function returns true when it refuses, whereas the hook must return false to stop the
    // delete, hence the negation. The hook also covers deletes that do not come through
    // deleteClicked().
    ADOQueryMaster->addBeforeDelete([this](RecordSet &rs) { return !TfmUserMangeEdit::refuseAdministratorDelete(this->ctx(), rs); });
    btnResetPassword = addBottomButton(QStringLiteral("重置密码"), QStringLiteral("btnResetPassword"), [this] { resetPassword(); });
    // Disabling the button is a visible hint; resetPassword() is public and tests the right again
    // itself.
    btnResetPassword->setEnabled(ctx.login.isAdministrator());
    btnResetPassword->setToolTip(QStringLiteral("把所选用户的密码恢复为初始密码,该用户下次登录时须设置新密码"));
    addMenuButton(QStringLiteral("编辑"));
}

void TfmUserMange::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmUserMange>(ctx, owner);
}

void TfmUserMange::deleteClicked()
{
    if (TfmUserMangeEdit::refuseAdministratorDelete(ctx(), *ADOQueryMaster))
        return;
    TfmBaseChildBrowse::deleteClicked();
}

void TfmUserMange::resetPassword()
{
    // Whoever may reset a password may become that user: only the administrator.
    if (!ctx().login.isAdministrator()) {
        ctx().prompter.MsgWarn(QStringLiteral("只有管理员才能重置密码!"));
        return;
    }
    // The id is fixed before the question, so the user named in it is the one reset. A negative id
    // means that no row is current.
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoRecord);
        return;
    }
    const QString name = ADOQueryMaster->value(QStringLiteral("USERNAME")).toString();
    if (ctx().prompter.MsgAskOKCancel(QStringLiteral("确定把用户【%1】的密码恢复为初始密码吗?\n该用户下次登录时须设置新密码。").arg(name))
        != PromptButton::Ok)
        return;
    bool reset = false;
    // Two different outcomes end here: runGuarded returns false when the call itself failed, while
    // reset stays false when the update matched no row, for example because the user was deleted
    // meanwhile. The list needs no reload afterwards, as the changed column is not in kSelect.
    if (!runGuarded(ctx().prompter, [&] { reset = UserAccounts::resetPassword(ctx().db, id); }))
        return;
    if (!reset) {
        ctx().prompter.MsgWarn(QStringLiteral("该用户已不存在!"));
        return;
    }
    ctx().prompter.MsgWarn(QStringLiteral("密码已恢复为初始密码 %1,该用户下次登录时须设置新密码。").arg(ctx().initialPassword()));
}
