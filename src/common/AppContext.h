#pragma once

#include "common/Clock.h"
#include "common/LoginContext.h"
#include "common/ProgramFolder.h"
#include "data/Database.h"
#include "prompt/Prompter.h"

#include <QString>

// Everything a window needs from the program, handed to every window. There
// are no other globals.
struct AppContext {
    Database &db;
    ProgramFolder folder;
    LoginContext login;
    Clock &clock;
    Prompter &prompter;

    // One key of dentra.dll, read or written at once (the file is never kept open).
    QString setting(const QString &section, const QString &key, const QString &def = {}) const;
    bool setSetting(const QString &section, const QString &key, const QString &value) const;

    // The password a new user starts with (dentra.dll [login] initpass).
    QString initialPassword() const;
    // The fewest characters a password may have when it is chosen (dentra.dll
    // [login] minpasslen, 6 when missing or not a number from 1 to 64).
    int minPasswordLength() const;
    // "版本:" + the installed version.
    QString versionText() const;
};
