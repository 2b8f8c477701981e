#include "denture/TfmSeHaoEdit.h"

#include "denture/CatalogueNames.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {
const CatalogueNames kNames{QStringLiteral("Oral_Color"), QStringLiteral("Color_Name"), QStringLiteral("Color_Sp")};
}

TfmSeHaoEdit::TfmSeHaoEdit(AppContext &ctx, QWidget *owner) : TfmDataEdit(ctx, owner)
{
    setWindowTitle(kTitle);
    resize(460, 170);
    edtName = new QLineEdit(pnlData);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtSp = new QLineEdit(pnlData);
    edtSp->setObjectName(QStringLiteral("edtSp"));
    addField(0, 0, QStringLiteral("色号名称"), edtName);
    addField(1, 0, QStringLiteral("首拼"), edtSp);
    form()->setColumnStretch(1, 1);
    form()->setRowStretch(2, 1);
    binder->bind(edtName, kNames.nameColumn);
    binder->bind(edtSp, kNames.codeColumn);
    connect(edtName, &QLineEdit::editingFinished, this, &TfmSeHaoEdit::proposeCode);
}

void TfmSeHaoEdit::afterOpen()
{
    edtName->setFocus();
}

void TfmSeHaoEdit::proposeCode()
{
    kNames.proposeCode(*ADOQueryMaster, edtName);
}

bool TfmSeHaoEdit::checkBeforePost()
{
    if (!kNames.checkNew(ctx(), *ADOQueryMaster, kNoName, kDuplicate)) {
        edtName->setFocus();
        return false;
    }
    proposeCode();
    return true;
}

void TfmSeHaoEdit::afterSave()
{
    ctx().prompter.MsgWarn(kSaved);
}

QWidget *TfmSeHaoEdit::firstField() const { return edtName; }
