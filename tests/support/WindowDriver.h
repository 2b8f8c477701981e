#pragma once

// Small drivers for window tests: making and showing a window as the program
// does, typing into a control, answering a modal window that a command opens,
// double-clicking a grid row.

#include "support/TestEnv.h"

#include "framework/GridView.h"
#include "framework/TfmBaseChildBrowse.h"
#include "framework/TfmDataEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

namespace WindowDriver {

// A quote and a percent sign typed on a list's grid are only characters:
// nothing holds them and nothing is said; 全部显示 then lists every row again
// and puts the search box away.
inline void checkTypedQuotesAreCharacters(TestEnv &env, TfmBaseChildBrowse &w, int allRows)
{
    QTest::keyClicks(w.cxGridBrowse->view(), QStringLiteral("'%"));
    QCOMPARE(w.ADOQueryMaster->rowCount(), 0);
    QVERIFY(env.prompter.log.isEmpty());
    w.nAll->trigger();
    QCOMPARE(w.ADOQueryMaster->rowCount(), allRows);
    QVERIFY(!w.reLocate->isVisible());
}

// Types text as key presses (Chinese characters included), so the control's
// own signals run as they do for a user.
inline void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Empties a line edit as the user does (select all, Backspace) and types text.
inline void typeInto(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    typeText(e, text);
}

// Picks an entry of a drop-down by its text, as a click on it does.
inline void pick(QComboBox *c, const QString &text)
{
    const int i = c->findText(text);
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Runs fn on the next modal window of class W once it is up (call before the
// command that opens it).
template <class W>
void whenModal(std::function<void(W *)> fn, int tries = 200)
{
    QTimer::singleShot(10, [fn, tries] {
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
            fn(w);
            return;
        }
        if (tries > 0)
            whenModal<W>(fn, tries - 1);
    });
}

// Double-clicks a row of a view as the mouse does, delivered straight to the
// view (no platform timing involved); false when the row is not shown.
inline bool doubleClick(QAbstractItemView *view, const QModelIndex &index)
{
    view->doItemsLayout();
    const QRect r = view->visualRect(index);
    if (!r.isValid())
        return false;
    const QPointF at = r.center(), global = view->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    QApplication::sendEvent(view->viewport(), &release);
    QApplication::sendEvent(view->viewport(), &dbl);
    QApplication::sendEvent(view->viewport(), &release);
    return true;
}

// Double-clicks the grid row of a record; false when it is not shown.
inline bool doubleClickRecord(GridView *grid, int record)
{
    return doubleClick(grid->view(), grid->groupModel()->indexOfRecord(record));
}

// Shows a window made by the framework and waits until it is active.
inline void showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("the window did not become active");
}

// Takes a window made by the framework (or by a factory of the test) for the
// rest of the test: shown and active, and kept when it is closed, so the test
// can look at it afterwards. Empty when the window was refused.
template <class W>
std::unique_ptr<W> keepShown(W *w)
{
    if (w) {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        showActive(w);
    }
    return std::unique_ptr<W>(w);
}

// A window made the way the program makes it: rights check, then its data.
template <class W, class... A>
std::unique_ptr<W> openWindow(TestEnv &env, A &&...args)
{
    return keepShown(TfmBase::create<W>(env.context(), nullptr, std::forward<A>(args)...));
}

// A record window opened in a mode: "Add-Oral_Patient-none", "Edit-Oral_Patient-12".
template <class W>
std::unique_ptr<W> openRecord(TestEnv &env, const QString &mode)
{
    return keepShown(TfmDataEdit::CreateWithMode<W>(env.context(), nullptr, mode));
}

} // namespace WindowDriver
