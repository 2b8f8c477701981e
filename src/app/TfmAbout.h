#pragma once

#include <QDialog>

struct AppContext;
class QPlainTextEdit;
class QPushButton;

// "关于我们": who made the program and which version runs.
class TfmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfmAbout(AppContext &ctx, QWidget *owner = nullptr);

    QPlainTextEdit *memo = nullptr;
    QPushButton *btnOk = nullptr;
};
