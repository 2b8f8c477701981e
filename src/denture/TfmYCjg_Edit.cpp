#include "denture/TfmYCjg_Edit.h"

#include "denture/CatalogueNames.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {

const CatalogueNames kNames{QStringLiteral("Oral_ProcessUnit"), QStringLiteral("Unit_Name"), QStringLiteral("Uint_sp")};

QLineEdit *edit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

TfmYCjg_Edit::TfmYCjg_Edit(AppContext &ctx, QWidget *owner) : TfmDataEdit(ctx, owner)
{
    setWindowTitle(kTitle);
    resize(620, 300);
    edtName = edit(pnlData, QStringLiteral("edtName"));
    edtContact = edit(pnlData, QStringLiteral("edtContact"));
    edtZipCode = edit(pnlData, QStringLiteral("edtZipCode"));
    edtTel = edit(pnlData, QStringLiteral("edtTel"));
    edtMobile = edit(pnlData, QStringLiteral("edtMobile"));
    edtAddress = edit(pnlData, QStringLiteral("edtAddress"));
    edtWeb = edit(pnlData, QStringLiteral("edtWeb"));
    edtEmail = edit(pnlData, QStringLiteral("edtEmail"));
    addField(0, 0, QStringLiteral("加工厂名称"), edtName, 2);
    addField(1, 0, QStringLiteral("联系人"), edtContact);
    addField(1, 1, QStringLiteral("邮编"), edtZipCode);
    addField(2, 0, QStringLiteral("电话"), edtTel);
    // The list shows the mobile number, so it needs a field to be entered in.
    addField(2, 1, QStringLiteral("手机"), edtMobile);
    addField(3, 0, QStringLiteral("地址"), edtAddress, 2);
    addField(4, 0, QStringLiteral("网址"), edtWeb, 2);
    addField(5, 0, QStringLiteral("邮件"), edtEmail, 2);
    form()->setColumnStretch(1, 1);
    form()->setColumnStretch(3, 1);
    form()->setRowStretch(6, 1);

    binder->bind(edtName, kNames.nameColumn);
    binder->bind(edtContact, QStringLiteral("Unit_Lxr"));
    binder->bind(edtZipCode, QStringLiteral("Unit_ZipCode"));
    binder->bind(edtTel, QStringLiteral("Unit_Tel"));
    binder->bind(edtMobile, QStringLiteral("Unit_Moblie"));
    binder->bind(edtAddress, QStringLiteral("Unit_LxAddress"));
    binder->bind(edtWeb, QStringLiteral("Unit_WebAddress"));
    binder->bind(edtEmail, QStringLiteral("Unit_Email"));
    connect(edtName, &QLineEdit::editingFinished, this, &TfmYCjg_Edit::proposeCode);
}

void TfmYCjg_Edit::afterOpen()
{
    edtName->setFocus();
}

void TfmYCjg_Edit::proposeCode()
{
    kNames.proposeCode(*ADOQueryMaster, nullptr);
}

bool TfmYCjg_Edit::checkBeforePost()
{
    if (!kNames.checkNew(ctx(), *ADOQueryMaster, kNoName, kDuplicate)) {
        edtName->setFocus();
        return false;
    }
    proposeCode();
    return true;
}

void TfmYCjg_Edit::afterSave()
{
    ctx().prompter.MsgWarn(kSaved);
}

QWidget *TfmYCjg_Edit::firstField() const { return edtName; }
