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

    // "确定"
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_ctx;
};
