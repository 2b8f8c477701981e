/*
 * Stands in for the user in window tests: calls are written to log, and questions are answered
 * from queues the test fills beforehand. Button questions go through ask and the file and folder
 * choosers through file, which share one pattern: log, then dequeue, or count the call in
 * unanswered and give the cancelling answer. Answers are used in the order they were queued, so
 * they must be queued in the order the window asks.
 */
#include "support/ScriptedPrompter.h"

QStringList ScriptedPrompter::texts_() const
{
    QStringList out;
    for (const auto &e : log)
        out << e.text;
    return out;
}

bool ScriptedPrompter::saw(const QString &text) const
{
    for (const auto &e : log)
        if (e.text == text)
            return true;
    return false;
}

int ScriptedPrompter::count(Kind k) const
{
    int n = 0;
    for (const auto &e : log)
        n += e.kind == k;
    return n;
}

PromptButton ScriptedPrompter::ask(Kind k, const QString &message, const QString &title)
{
    // Logged before the queue is looked at, so a question without an answer still shows up in the
    // log.
    log.append({k, title, message});
    if (buttons.isEmpty()) {
        ++unanswered;
        return PromptButton::Cancel;
    }
    return buttons.dequeue();
}

PromptButton ScriptedPrompter::MsgWarn(const QString &message, const QString &title)
{
    // A warning has just one answer, so it takes nothing from buttons and leaves the queued
    // answers for real questions.
    log.append({Kind::Warn, title, message});
    return PromptButton::Ok;
}

PromptButton ScriptedPrompter::MsgAskOKCancel(const QString &message, const QString &title)
{
    return ask(Kind::AskOKCancel, message, title);
}

PromptButton ScriptedPrompter::MsgAskYesNoCancel(const QString &message, const QString &title)
{
    return ask(Kind::AskYesNoCancel, message, title);
}

PromptButton ScriptedPrompter::MsgAskYesNo(const QString &message, const QString &title)
{
    return ask(Kind::AskYesNo, message, title);
}

void ScriptedPrompter::ShowMessage(const QString &message)
{
    log.append({Kind::Message, {}, message});
}

void ScriptedPrompter::ShowError(const QString &message)
{
    log.append({Kind::Error, {}, message});
}

std::optional<QString> ScriptedPrompter::InputText(const QString &title, const QString &prompt, const QString &)
{
    log.append({Kind::Input, title, prompt});
    if (texts.isEmpty()) {
        ++unanswered;
        return std::nullopt;
    }
    // The queue holds optionals, so a test can queue nullopt to cancel the input without raising
    // unanswered.
    return texts.dequeue();
}

QString ScriptedPrompter::file(Kind k, const QString &title, const QString &dir)
{
    log.append({k, title, {}, dir});
    if (files.isEmpty()) {
        ++unanswered;
        return {};
    }
    return files.dequeue();
}

QString ScriptedPrompter::OpenFileName(const QString &title, const QString &, const QString &dir)
{
    return file(Kind::OpenFile, title, dir);
}

QString ScriptedPrompter::SaveFileName(const QString &title, const QString &, const QString &dir, QString *selectedFilter)
{
    const QString f = file(Kind::SaveFile, title, dir);
    // A filter is used up only when the caller asks for one, but then even if the file name came
    // back empty.
    if (selectedFilter && !filters.isEmpty())
        *selectedFilter = filters.dequeue();
    return f;
}

QString ScriptedPrompter::ExistingDirectory(const QString &title, const QString &dir)
{
    return file(Kind::Directory, title, dir);
}
