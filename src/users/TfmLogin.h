#pragma once

#include <QDialog>

struct AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "登录": the way into the program. Accepted once a user's password matched;
// the login context is filled then. Rejected (cancel, closing) ends the program.
class TfmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfmLogin(AppContext &ctx, QWidget *owner = nullptr);

    QComboBox *Uname = nullptr;
    QLineEdit *pass = nullptr;
    QLabel *lbHint = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    static inline const QString kChoosePassword = QStringLiteral("您的密码是初始密码,请先设置您自己的新密码!");

    // "确定". A user who logs in with the initial password (new, or reset by
    // the administrator) must choose his own password before he gets in.
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool choosePassword();

    AppContext &m_ctx;
};
