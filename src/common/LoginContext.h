#pragma once

#include <QString>

// Who is logged in and which clinic this is; written at login and at the main
// window's first showing, read by every window.
struct LoginContext {
    QString CurrentUserID;
    QString CurrentUserName;
    bool LoggedIn = false;
    QString CurrentCompanyID = QStringLiteral("0");
    QString CurrentCompanyName;

    static inline const QString kAdministrator = QStringLiteral("管理员");
    bool isAdministrator() const { return CurrentUserName == kAdministrator; }
};
