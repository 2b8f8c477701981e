#pragma once

#include "common/TypeTree.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <type_traits>

class QGridLayout;
class QPushButton;
class QSqlQuery;
class QStandardItemModel;
class QTreeWidget;

// Places a window in the middle of the screen it is on (or the primary screen).
void CenterOnScreen(QWidget *w);

// Fixed border, system-menu icon only, centred: the look of the small dialogs.
void MakeFixedDialog(QWidget *dialog);
// Lays out a small dialog: its form above a row of buttons on the right, then
// makes it fixed (MakeFixedDialog).
void LayOutFixedDialog(QWidget *dialog, QGridLayout *form, std::initializer_list<QWidget *> buttons);

// Gives a control the object name tests find it by and, with a caption, the
// name a screen reader says. Without one the control is heard by its own text
// or the label beside it (AccessibleNames), never by its object name. A label
// is heard as what it shows, a value too; its caption says what the value is.
template <class W>
W *Named(W *w, const QString &objectName, const QString &caption = QString())
{
    w->setObjectName(objectName);
    if (caption.isEmpty())
        return w;
    if constexpr (std::is_base_of_v<QLabel, W>)
        w->setAccessibleDescription(caption);
    else
        w->setAccessibleName(caption);
    return w;
}

// A new control of class W with the object name tests find it by; the caption
// it is placed with (TfmDataEdit::addField) gives its accessible name.
template <class W>
W *NewControl(QWidget *parent, const QString &objectName)
{
    auto *w = new W(parent);
    w->setObjectName(objectName);
    return w;
}

// A button with its caption as accessible name (without the & of its key).
QPushButton *NewPushButton(QWidget *parent, const QString &caption, const QString &name);

// Builds a category tree from a query selecting Shop_TypeName, ID and
// Shop_TypeParentID. Each node shows the name and holds the row's ID in
// Qt::UserRole. A row whose parent row comes later in the query is attached
// once its parent is there; a row whose parent does not exist (or would make a
// loop) stays at the top level, so no row is ever dropped.
void FillTypeTree(QTreeWidget *tree, QSqlQuery &query);
// The same from rows already read (in the query's order).
void FillTypeTree(QTreeWidget *tree, const QList<TypeTreeRow> &rows);
void FillTypeTree(QStandardItemModel *model, QSqlQuery &query);

// Finds an open window of class W: a child window of the main window's MDI
// area, or a top-level window.
template <class W>
W *FindOpenForm(QWidget *owner)
{
    QWidget *frame = owner ? owner->window() : nullptr;
    if (frame) {
        for (QMdiArea *area : frame->findChildren<QMdiArea *>())
            for (QMdiSubWindow *sub : area->subWindowList())
                if (W *w = qobject_cast<W *>(sub->widget()))
                    return w;
    }
    for (QWidget *top : QApplication::topLevelWidgets())
        if (W *w = qobject_cast<W *>(top); w && w->isVisible())
            return w;
    return nullptr;
}

namespace WindowRoutinesDetail {
void bringToFront(QWidget *w);
void showNew(QWidget *w, QWidget *owner);
} // namespace WindowRoutinesDetail

// Shows the open window of class W (restored when minimized, brought to the
// front and focused), or creates one with create(owner). A new window gets the
// hint text in its "hint" property; unless it is a dialog it becomes a child
// window of the owner's MDI area when there is one, else a window of its own.
template <class W>
W *ShowOrCreateForm(QWidget *owner, const QString &hint, const std::function<W *(QWidget *)> &create)
{
    if (W *w = FindOpenForm<W>(owner)) {
        WindowRoutinesDetail::bringToFront(w);
        return w;
    }
    W *w = create(owner);
    if (!w)
        return nullptr;
    w->setProperty("hint", hint);
    WindowRoutinesDetail::showNew(w, owner);
    return w;
}
