/*
 * Builds the form for one laboratory and holds no loading or saving code of its own; that is left
 * to TfmDataEdit. The constructor creates the edits on the inherited panel, places them in the
 * grid, binds each to its column and last ties the name edit to the name rule. The overrides add
 * only the focus and a message.
 */
#include "denture/TfmYCjg_Edit.h"

#include "common/WindowRoutines.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {

// No code field: the code is made from the name every time.
NameRule labNames()
{
    return {QStringLiteral("Oral_ProcessUnit"), QStringLiteral("Unit_Name"), QStringLiteral("Uint_sp"),
            NameRule::Renames::Allowed, NameRule::Code::Always};
}

} // namespace

TfmYCjg_Edit::TfmYCjg_Edit(AppContext &ctx, QWidget *owner) : TfmDataEdit(ctx, owner)
{
    setWindowTitle(kTitle);
    resize(620, 300);
    edtName = NewControl<QLineEdit>(pnlData, QStringLiteral("edtName"));
    edtContact = NewControl<QLineEdit>(pnlData, QStringLiteral("edtContact"));
    edtZipCode = NewControl<QLineEdit>(pnlData, QStringLiteral("edtZipCode"));
    edtTel = NewControl<QLineEdit>(pnlData, QStringLiteral("edtTel"));
    edtMobile = NewControl<QLineEdit>(pnlData, QStringLiteral("edtMobile"));
    edtAddress = NewControl<QLineEdit>(pnlData, QStringLiteral("edtAddress"));
    edtWeb = NewControl<QLineEdit>(pnlData, QStringLiteral("edtWeb"));
    edtEmail = NewControl<QLineEdit>(pnlData, QStringLiteral("edtEmail"));
    // The numbers are the row and the label-and-edit pair within it; a closing 2 lets the edit
    // span both pairs.
    addField(0, 0, QStringLiteral("加工厂名称"), edtName, 2);
    addField(1, 0, QStringLiteral("联系人"), edtContact);
    addField(1, 1, QStringLiteral("邮编"), edtZipCode);
    addField(2, 0, QStringLiteral("电话"), edtTel);
    // The list shows the mobile number, so it needs a field to be entered in.
    addField(2, 1, QStringLiteral("手机"), edtMobile);
    addField(3, 0, QStringLiteral("地址"), edtAddress, 2);
    addField(4, 0, QStringLiteral("网址"), edtWeb, 2);
    addField(5, 0, QStringLiteral("邮件"), edtEmail, 2);
    // Both edit columns share spare width equally; row 6, below the last field in row 5, takes the
    // spare height so the fields stay together at the top.
    form()->setColumnStretch(1, 1);
    form()->setColumnStretch(3, 1);
    form()->setRowStretch(6, 1);

    binder->bind(edtName, QStringLiteral("Unit_Name"));
    binder->bind(edtContact, QStringLiteral("Unit_Lxr"));
    binder->bind(edtZipCode, QStringLiteral("Unit_ZipCode"));
    binder->bind(edtTel, QStringLiteral("Unit_Tel"));
    binder->bind(edtMobile, QStringLiteral("Unit_Moblie"));
    binder->bind(edtAddress, QStringLiteral("Unit_LxAddress"));
    binder->bind(edtWeb, QStringLiteral("Unit_WebAddress"));
    binder->bind(edtEmail, QStringLiteral("Unit_Email"));
    // The messages go in this order: no name, then a name already taken.
    useNameRule(labNames(), edtName, {kNoName, kDuplicate});
}

void TfmYCjg_Edit::afterOpen()
{
    edtName->setFocus();
}

void TfmYCjg_Edit::afterSave()
{
    ctx().prompter.MsgWarn(kSaved);
}

QWidget *TfmYCjg_Edit::firstField() const { return edtName; }
