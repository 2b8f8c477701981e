#pragma once

#include <QList>
#include <QString>

struct AppContext;

// What the navigation window offers, page by page, and what each control
// checks and runs. Every control runs a command of the one command table
// (Commands.cpp), so the navigation opens exactly the windows the menu opens.
namespace NavigationMap {

enum class Look {
    Button,     // a large picture button
    Link,       // a link in the page's "相关信息" row
    IconButton, // the system page: an icon button with its caption beside it
    Popup,      // pops up the charging menu instead of running a command
};

struct Entry {
    QString page;
    QString caption;
    // The program name of the named check; empty: opens without a check.
    QString check;
    // Key in the command table.
    QString command;
    Look look = Look::Button;
    QChar glyph;              // drawn on the picture of a button
    bool hidden = false;      // present but not shown, as in the menu
    bool adminExempt = false; // the administrator skips the check
};

// The five pages in order.
const QStringList &pages();
// Every control of the pages, page by page in order, the popup's items not included.
const QList<Entry> &controls();
// The items of the charging page's popup menu, in order; a separator stands
// before "收缴欠费".
const QList<Entry> &chargeMenu();

inline const QString kSlogan = QStringLiteral("真诚服务  铸就品质");
inline const QString kTutorialPath = QStringLiteral("/software/dentra/jc.php");

// The check made before an entry runs. Shows the refusal and returns false
// when the user may not run it.
bool allowed(AppContext &ctx, const Entry &entry);

} // namespace NavigationMap
