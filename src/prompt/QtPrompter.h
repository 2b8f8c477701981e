/*
 * Declares the Prompter that talks to the user through Qt dialogs.
 */
#pragma once

#include "prompt/Prompter.h"

// Message boxes and file dialogs in front of the active window.
class QtPrompter : public Prompter {
public:
    // Default arguments of virtual functions are chosen by the static type of the caller's object.
    // The titles are therefore repeated here as in Prompter, so a call through either class gets
    // the same one; change them in both places.
    PromptButton MsgWarn(const QString &message, const QString &title = kInfoTitle) override;
    PromptButton MsgAskOKCancel(const QString &message, const QString &title = kInfoTitle) override;
    PromptButton MsgAskYesNoCancel(const QString &message, const QString &title = kInfoTitle) override;
    PromptButton MsgAskYesNo(const QString &message, const QString &title = kInfoTitle) override;
    void ShowMessage(const QString &message) override;
    void ShowError(const QString &message) override;
    std::optional<QString> InputText(const QString &title, const QString &prompt, const QString &initial = {}) override;
    QString OpenFileName(const QString &title, const QString &filter, const QString &dir = {}) override;
    QString SaveFileName(const QString &title, const QString &filter, const QString &dir = {},
                         QString *selectedFilter = nullptr) override;
    QString ExistingDirectory(const QString &title, const QString &dir = {}) override;
};
