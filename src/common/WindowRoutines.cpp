/*
 * Holds the window helpers that need no template: placing and fixing dialogs, filling category
 * trees, and showing windows. The FillTypeTree() versions let TypeTreeParents() decide where each
 * row hangs, those given a query reading it through readTypeRows() first. ShowOrCreateForm() uses
 * bringToFront() for a window already open and showNew() for one it has just created.
 */
#include "common/WindowRoutines.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <QDialog>
#include <QHash>
#include <QLayout>
#include <QPushButton>
#include <QIcon>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeWidget>

void CenterOnScreen(QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Comes before the geometry is read, because centring needs the final size.
    w->adjustSize();
    QRect r = w->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    w->move(r.topLeft());
}

void MakeFixedDialog(QWidget *dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                           | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // SetFixedSize holds the dialog at its layout's size hint, so the layout must be installed
    // before this call; without one only the window flags are set.
    if (dialog->layout())
        dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void LayOutFixedDialog(QWidget *dialog, QGridLayout *form, std::initializer_list<QWidget *> buttons)
{
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget *b : buttons)
        row->addWidget(b);
    // The dialog must not have a layout yet: this one becomes its layout, and the form and buttons
    // come under the dialog with it.
    auto *lay = new QVBoxLayout(dialog);
    lay->setContentsMargins(24, 20, 24, 16);
    lay->addLayout(form);
    lay->addSpacing(8);
    lay->addLayout(row);
    MakeFixedDialog(dialog);
}

QPushButton *NewPushButton(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(QString(caption).remove(u'&').trimmed());
    return b;
}

namespace {

QList<TypeTreeRow> readTypeRows(QSqlQuery &q)
{
    // Columns are found by name, so their order in the select does not matter, and a missing one
    // leaves 0 or an empty name. The query must stand before its first record, as next() moves on
    // before reading.
    const QSqlRecord rec = q.record();
    const int name = rec.indexOf(QStringLiteral("Shop_TypeName"));
    const int id = rec.indexOf(QStringLiteral("ID"));
    const int parent = rec.indexOf(QStringLiteral("Shop_TypeParentID"));
    QList<TypeTreeRow> rows;
    while (q.next())
        rows.append({id < 0 ? 0 : q.value(id).toLongLong(), parent < 0 ? 0 : q.value(parent).toLongLong(),
                     name < 0 ? QString() : q.value(name).toString()});
    return rows;
}

QIcon folderIcon()
{
    QStyle *s = QApplication::style();
    QIcon icon = s->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon open = s->standardIcon(QStyle::SP_DirOpenIcon);
    // The open folder is added for the selected state only, so the chosen node shows it and the
    // others stay closed.
    for (const QSize &size : open.availableSizes())
        icon.addPixmap(open.pixmap(size), QIcon::Selected);
    return icon;
}

} // namespace

void FillTypeTree(QTreeWidget *tree, QSqlQuery &query)
{
    FillTypeTree(tree, readTypeRows(query));
}

void FillTypeTree(QTreeWidget *tree, const QList<TypeTreeRow> &rows)
{
    tree->setUpdatesEnabled(false);
    tree->clear();
    const QList<int> parent = TypeTreeParents(rows);
    const QIcon icon = folderIcon();
    QList<QTreeWidgetItem *> items;
    for (const TypeTreeRow &r : rows) {
        auto *item = new QTreeWidgetItem(QStringList{r.name});
        item->setData(0, Qt::UserRole, r.id);
        item->setIcon(0, icon);
        items << item;
    }
    // items, rows and parent share one index, and all items exist by now, so a row can hang below
    // one that comes later. Each item joins one owner, a parent item or the tree.
    for (int i = 0; i < rows.size(); ++i) {
        if (parent.at(i) >= 0)
            items.at(parent.at(i))->addChild(items.at(i));
        else
            tree->addTopLevelItem(items.at(i));
    }
    tree->setUpdatesEnabled(true);
}

void FillTypeTree(QStandardItemModel *model, QSqlQuery &query)
{
    model->clear();
    const QList<TypeTreeRow> rows = readTypeRows(query);
    const QList<int> parent = TypeTreeParents(rows);
    const QIcon icon = folderIcon();
    QList<QStandardItem *> items;
    for (const TypeTreeRow &r : rows) {
        auto *item = new QStandardItem(icon, r.name);
        item->setData(r.id, Qt::UserRole);
        // A QStandardItem is editable by default, unlike a QTreeWidgetItem.
        item->setEditable(false);
        items << item;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (parent.at(i) >= 0)
            items.at(parent.at(i))->appendRow(items.at(i));
        else
            model->appendRow(items.at(i));
    }
}

namespace WindowRoutinesDetail {

void bringToFront(QWidget *w)
{
    QWidget *frame = w;
    // Inside an MDI area the QMdiSubWindow around the widget is what gets minimized and raised, so
    // the steps below act on it.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
        frame = sub;
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    }
    // showNormal() would also undo a maximized state, so it is kept for minimized windows.
    if (frame->isMinimized())
        frame->showNormal();
    else
        frame->show();
    frame->raise();
    frame->activateWindow();
    w->setFocus();
}

void showNew(QWidget *w, QWidget *owner)
{
    QWidget *frame = owner ? owner->window() : nullptr;
    QMdiArea *area = frame ? frame->findChild<QMdiArea *>() : nullptr;
    if (area && !qobject_cast<QDialog *>(w)) {
        // addSubWindow() wraps w in the QMdiSubWindow through which FindOpenForm() finds it again.
        area->addSubWindow(w)->show();
        return;
    }
    w->show();
}

} // namespace WindowRoutinesDetail
