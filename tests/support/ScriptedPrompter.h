#pragma once

#include "prompt/Prompter.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// Records every message and answers from queues. An unanswered question is
// answered Cancel (or an empty text) and counted in unanswered, so a test can
// tell that the window asked more than it expected.
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Warn, AskOKCancel, AskYesNoCancel, AskYesNo, Message, Error, Input, OpenFile, SaveFile, Directory };
    struct Entry {
        Kind kind;
        QString title;
        QString text;
        QString dir;   // the file and folder choosers: where they start (folder or file)
    };

    QList<Entry> log;
    QQueue<PromptButton> buttons;                // answers to the Ask* questions
    QQueue<std::optional<QString>> texts;        // answers to InputText
    QQueue<QString> files;                       // answers to the file and folder choosers
    QQueue<QString> filters;                     // selected filter for SaveFileName
    int unanswered = 0;

    void clear() { log.clear(); buttons.clear(); texts.clear(); files.clear(); filters.clear(); unanswered = 0; }
    QStringList texts_() const;                  // every text shown, in order
    QString last() const { return log.isEmpty() ? QString() : log.last().text; }
    bool saw(const QString &text) const;         // some message equals text
    int count(Kind k) const;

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

private:
    PromptButton ask(Kind k, const QString &message, const QString &title);
    QString file(Kind k, const QString &title, const QString &dir);
};
