/*
 * Edits one COMPANY record through line edits bound to its columns. Inserts are refused on the
 * record set, deletes are checked against the row count, and a post has to pass the name checks
 * first. The rules come from CompanyRules, so this window and the list behind it refuse the same
 * delete with the same message.
 */
#include "catalogues/TfmUnitInfoEdit.h"

#include "catalogues/CompanyRules.h"
#include "catalogues/TfmUnitInfo.h"
#include "common/WindowRoutines.h"
#include "common/StoreGuard.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

TfmUnitInfoEdit::TfmUnitInfoEdit(AppContext &ctx, QWidget *owner) : TfmDataEdit(ctx, owner)
{
    setWindowTitle(kTitle);
    resize(620, 300);
    edtName = NewControl<QLineEdit>(pnlData, QStringLiteral("edtName"));
    edtMan = NewControl<QLineEdit>(pnlData, QStringLiteral("edtMan"));
    edtPhone = NewControl<QLineEdit>(pnlData, QStringLiteral("edtPhone"));
    edtWeb = NewControl<QLineEdit>(pnlData, QStringLiteral("edtWeb"));
    edtFax = NewControl<QLineEdit>(pnlData, QStringLiteral("edtFax"));
    edtEmail = NewControl<QLineEdit>(pnlData, QStringLiteral("edtEmail"));
    edtQQ = NewControl<QLineEdit>(pnlData, QStringLiteral("edtQQ"));
    edtAddress = NewControl<QLineEdit>(pnlData, QStringLiteral("edtAddress"));
    addField(0, 0, QStringLiteral("企业名称"), edtName, 2);
    addField(1, 0, QStringLiteral("公司负责人"), edtMan);
    addField(1, 1, QStringLiteral("公司电话"), edtPhone);
    addField(2, 0, QStringLiteral("公司传真"), edtFax);
    addField(2, 1, QStringLiteral("公司QQ"), edtQQ);
    addField(3, 0, QStringLiteral("公司网址"), edtWeb, 2);
    addField(4, 0, QStringLiteral("公司邮件"), edtEmail, 2);
    addField(5, 0, QStringLiteral("公司地址"), edtAddress, 2);
    form()->setColumnStretch(1, 1);
    form()->setColumnStretch(3, 1);
    // Row 6 lies below the last field row, 5, and takes the spare height so the fields stay
    // together at the top.
    form()->setRowStretch(6, 1);

    binder->bind(edtName, QStringLiteral("COMPANY_NAME"));
    binder->bind(edtMan, QStringLiteral("COMPANY_MAN"));
    binder->bind(edtPhone, QStringLiteral("COMPANY_PHONE"));
    binder->bind(edtWeb, QStringLiteral("COMPANY_WEB"));
    binder->bind(edtFax, QStringLiteral("COMPANY_FAX"));
    binder->bind(edtEmail, QStringLiteral("COMPANY_EMAIL"));
    binder->bind(edtQQ, QStringLiteral("COMPANY_QQ"));
    binder->bind(edtAddress, QStringLiteral("COMPANY_ADDRESS"));

    // The clinic's record is changed here, never added (F3 included).
    sbAdd->hide();
    // Hiding the button does not stop an insert started another way, so the record set itself
    // refuses it.
    ADOQueryMaster->addBeforeInsert([](RecordSet &) { return false; });
}

void TfmUnitInfoEdit::afterOpen()
{
    edtName->setFocus();
}

// The count is read at each click, as rows may have gone since the window opened. With one row
// left, 1 > 1 is false and the warning appears; a failed count also returns false, without
// reaching the base class.
bool TfmUnitInfoEdit::deleteClicked()
{
    bool may = false;
    if (!runGuarded(ctx().prompter, [&] { may = CompanyRules::canDelete(ctx().db); }))
        return false;
    if (!may) {
        ctx().prompter.MsgWarn(TfmUnitInfo::kLastRow);
        return false;
    }
    return TfmDataEdit::deleteClicked();
}

bool TfmUnitInfoEdit::checkBeforePost()
{
    // Taken from the record set rather than the line edit, so the value tested is the record's
    // own.
    const QString name = ADOQueryMaster->value(QStringLiteral("COMPANY_NAME")).toString();
    // Trimming serves the test only: a name of three blanks is refused, but blanks around a real
    // name are left in the record.
    if (name.trimmed().isEmpty()) {
        ctx().prompter.MsgWarn(kNoName);
        edtName->setFocus();
        return false;
    }
    if (CompanyRules::isPlaceholder(name)) {
        ctx().prompter.MsgWarn(kPlaceholder);
        edtName->setFocus();
        return false;
    }
    return true;
}
