#pragma once

#include <QString>

// What the updater and the installer tell the user. The windows show message
// boxes; tests record the texts.
class UpdateUi {
public:
    virtual ~UpdateUi() = default;
    virtual void status(const QString &text) = 0;                       // the status line
    virtual void message(const QString &text) = 0;                      // plain message
    virtual void information(const QString &text, const QString &title) = 0;
    virtual void error(const QString &text) = 0;                        // error box
};
