#include "denture/TfmJGDX_edit.h"

#include "denture/CatalogueNames.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {
const CatalogueNames kNames{QStringLiteral("Oral_ProcessObject"), QStringLiteral("Process_ObjectName"), QStringLiteral("obj_sp")};
}

TfmJGDX_edit::TfmJGDX_edit(AppContext &ctx, QWidget *owner) : TfmDataEdit(ctx, owner)
{
    setWindowTitle(kTitle);
    resize(460, 170);
    edtName = new QLineEdit(pnlData);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtSp = new QLineEdit(pnlData);
    edtSp->setObjectName(QStringLiteral("edtSp"));
    addField(0, 0, QStringLiteral("加工对象"), edtName);
    addField(1, 0, QStringLiteral("首拼"), edtSp);
    form()->setColumnStretch(1, 1);
    form()->setRowStretch(2, 1);
    binder->bind(edtName, kNames.nameColumn);
    binder->bind(edtSp, kNames.codeColumn);
    connect(edtName, &QLineEdit::editingFinished, this, &TfmJGDX_edit::proposeCode);
}

void TfmJGDX_edit::afterOpen()
{
    edtName->setFocus();
}

void TfmJGDX_edit::proposeCode()
{
    kNames.proposeCode(*ADOQueryMaster, edtName);
}

bool TfmJGDX_edit::checkBeforePost()
{
    if (!kNames.checkNew(ctx(), *ADOQueryMaster, kNoName, kDuplicate)) {
        edtName->setFocus();
        return false;
    }
    proposeCode();
    return true;
}

QWidget *TfmJGDX_edit::firstField() const { return edtName; }
