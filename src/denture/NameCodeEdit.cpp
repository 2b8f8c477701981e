#include "denture/NameCodeEdit.h"

#include <QGridLayout>
#include <QLineEdit>

NameCodeEdit::NameCodeEdit(AppContext &ctx, QWidget *owner, const CatalogueNames &names, const QString &nameCaption,
                           const QString &noName, const QString &duplicate)
    : TfmDataEdit(ctx, owner), m_names(names), m_noName(noName), m_duplicate(duplicate)
{
    resize(460, 170);
    edtName = new QLineEdit(pnlData);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtSp = new QLineEdit(pnlData);
    edtSp->setObjectName(QStringLiteral("edtSp"));
    addField(0, 0, nameCaption, edtName);
    addField(1, 0, QStringLiteral("首拼"), edtSp);
    form()->setColumnStretch(1, 1);
    form()->setRowStretch(2, 1);
    binder->bind(edtName, m_names.nameColumn);
    binder->bind(edtSp, m_names.codeColumn);
    connect(edtName, &QLineEdit::editingFinished, this, &NameCodeEdit::proposeCode);
}

void NameCodeEdit::afterOpen()
{
    edtName->setFocus();
}

void NameCodeEdit::proposeCode()
{
    m_names.proposeCode(*ADOQueryMaster, edtName);
}

bool NameCodeEdit::checkBeforePost()
{
    if (!m_names.checkNew(ctx(), *ADOQueryMaster, m_noName, m_duplicate)) {
        edtName->setFocus();
        return false;
    }
    proposeCode();
    return true;
}

QWidget *NameCodeEdit::firstField() const { return edtName; }
