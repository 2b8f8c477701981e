#pragma once

#include <QDialog>

struct AppContext;
class QLabel;
class QLineEdit;
class QPushButton;

// "更改密码": the logged-in user sets a new password for himself.
class TfmUpdatePass : public QDialog {
    Q_OBJECT
public:
    explicit TfmUpdatePass(AppContext &ctx, QWidget *owner = nullptr);

    QLabel *lbHint = nullptr;
    QLineEdit *ps1 = nullptr;
    QLineEdit *ps2 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    // "确定"
    void confirm();

private:
    AppContext &m_ctx;
};
