/*
 * Carries out the Prompter calls with Qt's own message boxes, input dialog and file choosers. The
 * message calls go through box(), which blocks until the user answers, and those that ask
 * something turn Qt's button code into a PromptButton with toButton(). Each dialog gets its parent
 * from parentWindow() at the moment it opens, so no window has to be handed in.
 */
#include "prompt/QtPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// A modal dialog comes first, so a box raised from inside it stacks above it and not behind. The
// result may be null, and the box then has no parent.
QWidget *parentWindow()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

PromptButton toButton(int b)
{
    switch (b) {
    case QMessageBox::Ok: return PromptButton::Ok;
    case QMessageBox::Yes: return PromptButton::Yes;
    case QMessageBox::No: return PromptButton::No;
    // Any other code counts as Cancel, so a caller testing for Ok or Yes takes an unexpected
    // answer as a refusal.
    default: return PromptButton::Cancel;
    }
}

int box(QMessageBox::Icon icon, const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton def)
{
    QMessageBox m(icon, title, text, buttons, parentWindow());
    // The default button is the one Enter presses; the questions here preset Ok or Yes.
    m.setDefaultButton(def);
    return m.exec();
}

} // namespace

PromptButton QtPrompter::MsgWarn(const QString &message, const QString &title)
{
    return toButton(box(QMessageBox::Warning, title, message, QMessageBox::Ok, QMessageBox::Ok));
}

PromptButton QtPrompter::MsgAskOKCancel(const QString &message, const QString &title)
{
    return toButton(box(QMessageBox::Question, title, message, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok));
}

PromptButton QtPrompter::MsgAskYesNoCancel(const QString &message, const QString &title)
{
    return toButton(box(QMessageBox::Question, title, message,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes));
}

PromptButton QtPrompter::MsgAskYesNo(const QString &message, const QString &title)
{
    return toButton(box(QMessageBox::Question, title, message, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes));
}

void QtPrompter::ShowMessage(const QString &message)
{
    box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), message, QMessageBox::Ok, QMessageBox::Ok);
}

void QtPrompter::ShowError(const QString &message)
{
    box(QMessageBox::Critical, QApplication::applicationDisplayName(), message, QMessageBox::Ok, QMessageBox::Ok);
}

std::optional<QString> QtPrompter::InputText(const QString &title, const QString &prompt, const QString &initial)
{
    bool ok = false;
    const QString s = QInputDialog::getText(parentWindow(), title, prompt, QLineEdit::Normal, initial, &ok);
    // ok tells a cancelled dialog from an empty text that was confirmed: the first gives nullopt,
    // the second an empty string.
    if (!ok)
        return std::nullopt;
    return s;
}

QString QtPrompter::OpenFileName(const QString &title, const QString &filter, const QString &dir)
{
    // Qt takes the folder before the filter, the reverse of this interface. Both are strings, so
    // swapping them would still compile.
    return QFileDialog::getOpenFileName(parentWindow(), title, dir, filter);
}

QString QtPrompter::SaveFileName(const QString &title, const QString &filter, const QString &dir,
                                 QString *selectedFilter)
{
    return QFileDialog::getSaveFileName(parentWindow(), title, dir, filter, selectedFilter);
}

QString QtPrompter::ExistingDirectory(const QString &title, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parentWindow(), title, dir);
}
