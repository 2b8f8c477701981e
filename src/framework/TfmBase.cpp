/*
 * Gives windows their start, their closing and their keys. initialize() settles the rights before
 * prepare() opens data, and a false result makes createWith() delete the window. Through the
 * application-wide filter, previewKey() gets a key before the focused control does. Closing ends
 * in reject(), which settles rows still being edited.
 */
#include "framework/TfmBase.h"

#include "access/Authority.h"
#include "framework/RecordSet.h"
#include "common/StoreGuard.h"
#include "framework/WaitNotice.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

TfmBase::TfmBase(AppContext &ctx, QWidget *owner) : QDialog(owner), m_ctx(ctx)
{
    // Keys reach the application's filters before the focused control.
    qApp->installEventFilter(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
}

TfmBase::~TfmBase()
{
    qApp->removeEventFilter(this);
}

bool TfmBase::initialize()
{
    WaitNotice wait(parentWidget());
    if (checksRights()) {
        const Rights::Five r = CheckModuleAuthority(m_ctx, rightsProgram());
        // Without the run right the window is refused here, before prepare() has opened anything.
        if (!r.run)
            return false;
        CanAppend = r.append;
        CanEdit = r.edit;
        CanDelete = r.del;
        CanPrint = r.print;
    }
    return runGuarded(m_ctx.prompter, [&] { prepare(); });
}

int TfmBase::runModal(TfmBase *w)
{
    if (!w)
        return -1;
    // TfmBaseChild sets this attribute; left on, exec() would destroy the window and the delete
    // below would hit it again.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    const int result = w->exec();
    delete w;
    return result;
}

QList<RecordSet *> TfmBase::editingSets() const
{
    QList<RecordSet *> out;
    for (RecordSet *rs : findChildren<RecordSet *>())
        if (rs->isEditing())
            out << rs;
    return out;
}

void TfmBase::reject()
{
    const QList<RecordSet *> editing = editingSets();
    // Rows in edit mode without a changed value are cancelled without a question.
    const bool changed = std::any_of(editing.cbegin(), editing.cend(), [](RecordSet *rs) { return rs->isModified(); });
    if (changed && m_ctx.prompter.MsgAskOKCancel(kUnsaved, QStringLiteral("操作提示")) != PromptButton::Ok)
        return;
    for (RecordSet *rs : editing)
        rs->cancel();
    QDialog::reject();
}

bool TfmBase::focusNextControl(bool next)
{
    return focusNextPrevChild(next);
}

bool TfmBase::previewKey(QKeyEvent *e)
{
    const int key = e->key();
    // Enter on the number pad carries the keypad modifier, which would fail the test for no
    // modifiers.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_F12 && mods == Qt::NoModifier) {
        close();
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        QWidget *f = QApplication::focusWidget();
        if (qobject_cast<QAbstractItemView *>(f) || qobject_cast<QAbstractButton *>(f))
            return false;
        // Only editable text boxes keep Enter; in a read-only one it moves on as in a plain field.
        if (auto *te = qobject_cast<QTextEdit *>(f); te && !te->isReadOnly())
            return false;
        if (auto *pe = qobject_cast<QPlainTextEdit *>(f); pe && !pe->isReadOnly())
            return false;
        focusNextControl(true);
        return true;
    }
    return false;
}

bool TfmBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Only keys meant for this window, and only once: at the control that has them
        // first, not again while an unused key travels up to the parents.
        QWidget *focus = QApplication::focusWidget();
        // With the focus in another window or nowhere, there is no control to wait for, so the
        // first widget of this window counts.
        const bool first = focus && focus->window() == this ? w == focus : true;
        if (w->window() == this && first)
            return previewKey(static_cast<QKeyEvent *>(event));
    }
    return QDialog::eventFilter(watched, event);
}
