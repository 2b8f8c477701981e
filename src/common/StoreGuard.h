#pragma once

#include "prompt/Prompter.h"
#include "data/Database.h"

#include <utility>

// Runs work; a statement the store refuses in it is shown with the store's own
// message, and the window goes on. True when work ran to its end. Windows that
// must do more on a refusal (roll back, keep a state, word a lost edit) catch
// DbError themselves.
template <class Work>
bool runGuarded(Prompter &prompter, Work &&work)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const DbError &e) {
        prompter.ShowError(e.message());
        return false;
    }
}

// The same for work that gives a value: its value, or failed after showing the
// store's message.
template <class Result, class Work>
Result runGuarded(Prompter &prompter, Result failed, Work &&work)
{
    try {
        return std::forward<Work>(work)();
    } catch (const DbError &e) {
        prompter.ShowError(e.message());
        return failed;
    }
}

// A store step that answers with its refusal ("" when it was stored): the
// refusal is warned of, a statement the store refuses is shown. True when stored.
template <class Step>
bool runStoreStep(Prompter &prompter, Step &&step)
{
    return runGuarded(prompter, false, [&] {
        const QString refused = std::forward<Step>(step)();
        if (refused.isEmpty())
            return true;
        prompter.MsgWarn(refused);
        return false;
    });
}
