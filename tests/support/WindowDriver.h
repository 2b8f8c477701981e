#pragma once

// Small drivers for window tests: typing into a control, answering a modal
// window that a command opens, double-clicking a grid row.

#include "framework/GridView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace WindowDriver {

// Types text as key presses (Chinese characters included), so the control's
// own signals run as they do for a user.
inline void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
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

// Double-clicks the grid row of a record as the mouse does; false when it is not shown.
inline bool doubleClickRecord(GridView *grid, int record)
{
    QTreeView *view = grid->view();
    view->doItemsLayout();
    const QRect r = view->visualRect(grid->groupModel()->indexOfRecord(record));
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

// Shows a window made by the framework and waits until it is active.
inline void showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("the window did not become active");
}

} // namespace WindowDriver
