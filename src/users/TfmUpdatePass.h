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

    static inline const QString kInitialRefused = QStringLiteral("   不能使用初始密码,请设置您自己的密码!   ");
    static inline const QString kTooShort = QStringLiteral("   密码至少需要%1位!   "); // %1: the fewest characters

    // "确定"
    void confirm();

private:
    AppContext &m_ctx;
};
