#pragma once

#include <QString>
#include <QStringList>
#include <optional>

enum class PromptButton { Ok, Cancel, Yes, No };

// The only way the program asks or tells the user something in a box. Windows
// call these; the Qt implementation shows message boxes, the scripted one in
// the tests records every message and answers from a queue.
class Prompter {
public:
    static inline const QString kInfoTitle = QStringLiteral("信息提示");

    virtual ~Prompter() = default;

    // Warning icon, OK.
    virtual PromptButton MsgWarn(const QString &message, const QString &title = kInfoTitle) = 0;
    // Question icon, OK and Cancel.
    virtual PromptButton MsgAskOKCancel(const QString &message, const QString &title = kInfoTitle) = 0;
    // Question icon, Yes, No and Cancel.
    virtual PromptButton MsgAskYesNoCancel(const QString &message, const QString &title = kInfoTitle) = 0;
    // Question icon, Yes and No.
    virtual PromptButton MsgAskYesNo(const QString &message, const QString &title = kInfoTitle) = 0;
    // Plain message box under the application title (ShowMessage of old).
    virtual void ShowMessage(const QString &message) = 0;
    // A store or system error, shown with its own text.
    virtual void ShowError(const QString &message) = 0;

    // Text input; nullopt when cancelled.
    virtual std::optional<QString> InputText(const QString &title, const QString &prompt,
                                             const QString &initial = {}) = 0;
    // File choosers; an empty text when cancelled. filter as in Qt ("图片 (*.jpg *.png)").
    virtual QString OpenFileName(const QString &title, const QString &filter, const QString &dir = {}) = 0;
    // selectedFilter (optional) receives the filter the user picked.
    virtual QString SaveFileName(const QString &title, const QString &filter, const QString &dir = {},
                                 QString *selectedFilter = nullptr) = 0;
    virtual QString ExistingDirectory(const QString &title, const QString &dir = {}) = 0;
};
