/*
 * Lets a user pick a name, type a password and enter the program. The constructor fills the name
 * list, and confirm() checks the entry, authenticates it and writes the user into the shared login
 * context. A user still on the initial password must also pass choosePassword() first. LoggedIn is
 * set last, just before accept(), so a refused or abandoned attempt leaves it untouched.
 */
#include "users/TfmLogin.h"
#include "common/AppContext.h"
#include "common/WindowRoutines.h"
#include "common/StoreGuard.h"
#include "users/TfmUpdatePass.h"
#include "users/UserAccounts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmLogin::TfmLogin(AppContext &ctx, QWidget *owner) : QDialog(owner), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmLogin"));
    setWindowTitle(QStringLiteral("登录"));

    Uname = Named(new QComboBox(this), QStringLiteral("Uname"), QStringLiteral("用户名"));
    Uname->setEditable(false);
    Uname->setMinimumWidth(200);
    pass = Named(new QLineEdit(this), QStringLiteral("pass"), QStringLiteral("密码"));
    pass->setEchoMode(QLineEdit::Password);
    pass->setMaxLength(64);
    lbHint = Named(new QLabel(QStringLiteral("缺省密码: ") + ctx.initialPassword(), this), QStringLiteral("lbHint"),
                   QStringLiteral("缺省密码"));
    lbHint->setEnabled(false);

    btnOk = Named(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("btnOk"), QStringLiteral("确定"));
    btnCancel = Named(new QPushButton(QStringLiteral("取消"), this), QStringLiteral("btnCancel"), QStringLiteral("取消"));
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TfmLogin::confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("用户名:"), this), 0, 0);
    grid->addWidget(Uname, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密  码:"), this), 1, 0);
    grid->addWidget(pass, 1, 1);
    grid->addWidget(lbHint, 2, 1);
    LayOutFixedDialog(this, grid, {btnOk, btnCancel});
    setWindowFlag(Qt::WindowStaysOnTopHint);

    // If reading the names fails, the box stays empty with index -1, and confirm() answers with
    // its message instead of trying to authenticate.
    runGuarded(ctx.prompter, [&] { Uname->addItems(UserAccounts::userNames(ctx.db)); });
    Uname->setCurrentIndex(Uname->count() > 0 ? 0 : -1);
}

void TfmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CenterOnScreen(this);
    pass->setFocus();
}

// True only when the password dialog was accepted; closing or cancelling it counts as a refusal,
// and confirm() then undoes the login.
bool TfmLogin::choosePassword()
{
    // Everybody knows the initial password: a new or reset user replaces it at once.
    m_ctx.prompter.MsgWarn(kChoosePassword);
    TfmUpdatePass w(m_ctx, this);
    return w.exec() == QDialog::Accepted;
}

void TfmLogin::confirm()
{
    if (pass->text().isEmpty() || Uname->currentIndex() < 0) {
        m_ctx.prompter.ShowMessage(QStringLiteral("  请选择用户名并输入正确的密码!   "));
        return;
    }
    std::optional<UserAccounts::User> user;
    // Each override cursor needs exactly one restore, on the error path as well. It is restored
    // before a message appears, so the wait cursor does not cover the prompt.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        user = UserAccounts::authenticate(m_ctx.db, Uname->currentText(), pass->text(), m_ctx.initialPassword());
    } catch (const DbError &e) {
        QGuiApplication::restoreOverrideCursor();
        m_ctx.prompter.ShowError(e.message());
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    if (!user) {
        m_ctx.prompter.ShowMessage(QStringLiteral("您输入的密码或用户及密码错误!\n不能继续!"));
        pass->selectAll();
        pass->setFocus();
        return;
    }
    LoginContext &l = m_ctx.login;
    // The identity is filled in before choosePassword(), which hands this same context to the
    // password dialog. If no new password is chosen, both fields are cleared again and the login
    // window stays open for another try.
    l.CurrentUserID = user->id;
    l.CurrentUserName = user->name;
    if (user->mustChoosePassword && !choosePassword()) {
        // Without a password of his own he does not get in.
        l.CurrentUserID.clear();
        l.CurrentUserName.clear();
        pass->clear();
        pass->setFocus();
        return;
    }
    l.LoggedIn = true;
    accept();
}
