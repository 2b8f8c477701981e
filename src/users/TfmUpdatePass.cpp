/*
 * Checks a typed password step by step and stores it for the user in ctx.login. The constructor
 * builds the fields and wires the OK button to confirm(), which refuses empty fields, two unequal
 * entries and whatever UserAccounts::checkNewPassword rejects before it touches the database.
 * UserAccounts::changePassword then hashes and stores the password, and its result picks the
 * message. The dialog closes through accept() after a stored change; otherwise it stays open for
 * another try or Cancel.
 */
#include "users/TfmUpdatePass.h"
#include "common/AppContext.h"
#include "common/WindowRoutines.h"
#include "users/UserAccounts.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmUpdatePass::TfmUpdatePass(AppContext &ctx, QWidget *owner) : QDialog(owner), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmUpdatePass"));
    setWindowTitle(QStringLiteral("更改密码"));

    lbHint = Named(new QLabel(QStringLiteral("用户的初始密码为 ") + ctx.initialPassword(), this),
                   QStringLiteral("lbHint"), QStringLiteral("初始密码"));
    // Both entries come from one helper, so they share the masking and the limit of 64. A lower
    // limit on one of them could cut its text short and make equal input fail the comparison in
    // confirm().
    auto edit = [this](const QString &name, const QString &caption) {
        auto *e = Named(new QLineEdit(this), name, caption);
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(64);
        e->setMinimumWidth(200);
        return e;
    };
    ps1 = edit(QStringLiteral("ps1"), QStringLiteral("新密码"));
    ps2 = edit(QStringLiteral("ps2"), QStringLiteral("再输入一次"));
    btnOk = Named(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("btnOk"), QStringLiteral("确定"));
    btnCancel = Named(new QPushButton(QStringLiteral("取消"), this), QStringLiteral("btnCancel"), QStringLiteral("取消"));
    // Enter presses OK, even while Cancel has the focus: a QDialog would otherwise make a focused
    // auto-default button the default one.
    btnOk->setDefault(true);
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TfmUpdatePass::confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    grid->addWidget(lbHint, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("新密码:"), this), 1, 0);
    grid->addWidget(ps1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("再输入一次:"), this), 2, 0);
    grid->addWidget(ps2, 2, 1);
    LayOutFixedDialog(this, grid, {btnOk, btnCancel});
    CenterOnScreen(this);
}

void TfmUpdatePass::confirm()
{
    if (ps1->text().isEmpty() || ps2->text().isEmpty()) {
        m_ctx.prompter.MsgWarn(QStringLiteral("   不能为空密码!   "));
        return;
    }
    if (ps1->text() != ps2->text()) {
        m_ctx.prompter.MsgWarn(QStringLiteral("   两次密码不一致!   "));
        return;
    }
    // The entries are equal by now, so testing ps1 alone is enough. With a minimum of 8, a
    // 7-character password gets kTooShort with 8 in place of %1.
    switch (UserAccounts::checkNewPassword(ps1->text(), m_ctx.initialPassword(), m_ctx.minPasswordLength())) {
    case UserAccounts::NewPasswordProblem::InitialPassword:
        m_ctx.prompter.MsgWarn(kInitialRefused);
        return;
    case UserAccounts::NewPasswordProblem::TooShort:
        m_ctx.prompter.MsgWarn(kTooShort.arg(m_ctx.minPasswordLength()));
        return;
    case UserAccounts::NewPasswordProblem::None:
        break;
    }
    UserAccounts::ChangeResult r;
    // Qt keeps override cursors on a stack, so the error path and the normal path each restore
    // once, before their message appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        r = UserAccounts::changePassword(m_ctx.db, m_ctx.login.CurrentUserID, ps1->text());
    } catch (const DbError &e) {
        QGuiApplication::restoreOverrideCursor();
        m_ctx.prompter.ShowError(e.message());
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    switch (r) {
    case UserAccounts::ChangeResult::Changed:
        m_ctx.prompter.MsgWarn(QStringLiteral("   您的密码已经成功修改!   "));
        accept();
        return;
    case UserAccounts::ChangeResult::NoSuchUser:
        m_ctx.prompter.ShowError(QStringLiteral("当前用户已不在用户表中,密码没有修改。"));
        return;
    case UserAccounts::ChangeResult::HashFailed:
        m_ctx.prompter.ShowError(QStringLiteral("密码加密失败(内存不足),密码没有修改。"));
        return;
    }
}
