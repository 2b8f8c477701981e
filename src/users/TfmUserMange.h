#pragma once

#include "framework/TfmBaseChildBrowse.h"

// The users of the program ("用户管理"): the list; each user is edited in
// TfmUserMangeEdit. The administrator resets a user's password here.
class TfmUserMange : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmUserMange(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("用户管理");
    static inline const QString kSelect = QStringLiteral(
        "select ID,ADDRESS, USERNAME, SEX, BIRTHDAY, SCHOOL,SMEMO, EMAIL, PHONE,QQ, MSN, COMPANYID, CREATEMAN, "
        "CREATEDATE, CREATETIME, MODIFYMAN, MODIFYDATE, MODIFYTIME from USER_INFO");
    static inline const QString kNoRecord = QStringLiteral("目前没有记录,请添加新记录!");

    QPushButton *btnResetPassword;

    static void openWindow(AppContext &ctx, QWidget *owner);

    // "重置密码": the current user logs in with the initial password again and
    // then chooses his own. Only the administrator may do it.
    void resetPassword();
    // "删除": the administrator is refused before the question is asked.
    void deleteClicked() override;
};
