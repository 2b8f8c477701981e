#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

struct AppContext;
class QWidget;

// Opens the window of one main-menu command; owner is the main window.
using Opener = std::function<void(AppContext &ctx, QWidget *owner)>;

// Main-menu captions and what they open. A caption without an opener is a
// window not built yet: its menu item stays disabled.
class CommandTable {
public:
    Opener opener(const QString &caption) const { return m_openers.value(caption); }
    bool has(const QString &caption) const { return bool(m_openers.value(caption)); }
    void set(const QString &caption, Opener opener) { m_openers.insert(caption, std::move(opener)); }
    QStringList captions() const { return m_openers.keys(); }

private:
    QHash<QString, Opener> m_openers;
};

namespace Commands {

// The program's commands. A window is wired by one line in Commands.cpp.
const CommandTable &standard();

// A modal window: W(ctx, owner) run with exec() and destroyed afterwards.
template <class W>
Opener modal()
{
    return [](AppContext &ctx, QWidget *owner) {
        W w(ctx, owner);
        w.exec();
    };
}

} // namespace Commands
