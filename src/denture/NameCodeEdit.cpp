/*
 * Lays out a two-field record form, binds both edits to the columns the name rule gives, and hands
 * the rule the name edit and its messages.
 */
#include "denture/NameCodeEdit.h"

#include "common/WindowRoutines.h"

#include <QGridLayout>
#include <QLineEdit>

NameCodeEdit::NameCodeEdit(AppContext &ctx, QWidget *owner, const NameRule &names, const QString &nameCaption,
                           const NameMessages &messages)
    : TfmDataEdit(ctx, owner)
{
    resize(460, 170);
    edtName = NewControl<QLineEdit>(pnlData, QStringLiteral("edtName"));
    edtSp = NewControl<QLineEdit>(pnlData, QStringLiteral("edtSp"));
    addField(0, 0, nameCaption, edtName);
    addField(1, 0, QStringLiteral("首拼"), edtSp);
    form()->setColumnStretch(1, 1);
    // Row 2 holds no field; it takes the spare height so both fields stay at the top.
    form()->setRowStretch(2, 1);
    binder->bind(edtName, names.nameColumn());
    binder->bind(edtSp, names.codeColumn());
    useNameRule(names, edtName, messages);
}

void NameCodeEdit::afterOpen()
{
    edtName->setFocus();
}

QWidget *NameCodeEdit::firstField() const { return edtName; }
