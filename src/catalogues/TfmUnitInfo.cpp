/*
 * Lists the COMPANY rows in a browse window and hands editing to TfmUnitInfoEdit. Adding is
 * switched off, and a delete passes through CompanyRules before the base class carries it out.
 */
#include "catalogues/TfmUnitInfo.h"
#include "common/StoreGuard.h"

#include "catalogues/CompanyRules.h"
#include "catalogues/TfmUnitInfoEdit.h"

#include <QAction>

TfmUnitInfo::TfmUnitInfo(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setRecordEditor<TfmUnitInfoEdit>(kNoRecord);
    setWindowTitle(kTitle);
    setHint(QStringLiteral("COMPANY"));
    // Sorted by ID like CompanyRules::current(), so the top row is the one the program runs as.
    setListSql(QStringLiteral("select * from COMPANY order by ID"));
    setColumns({
        GridColumn(QStringLiteral("ID"), QStringLiteral("编号")).wide(60),
        GridColumn(QStringLiteral("COMPANY_NAME"), QStringLiteral("企业名称")).count().wide(160),
        GridColumn(QStringLiteral("COMPANY_MAN"), QStringLiteral("公司负责人")),
        GridColumn(QStringLiteral("COMPANY_PHONE"), QStringLiteral("公司电话")),
        GridColumn(QStringLiteral("COMPANY_WEB"), QStringLiteral("公司网址")),
        GridColumn(QStringLiteral("COMPANY_FAX"), QStringLiteral("公司传真")),
        GridColumn(QStringLiteral("COMPANY_EMAIL"), QStringLiteral("公司邮件")),
        GridColumn(QStringLiteral("COMPANY_ADDRESS"), QStringLiteral("公司地址")).wide(200),
        GridColumn(QStringLiteral("COMPANY_QQ"), QStringLiteral("公司QQ")),
    });
    nAdd->setEnabled(false);
}

void TfmUnitInfo::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmUnitInfo>(ctx, owner);
}

void TfmUnitInfo::deleteClicked()
{
    // Without the delete right or a current row the count is skipped and the base class handles
    // the click.
    if (CanDelete && ADOQueryMaster->currentRow() >= 0) {
        bool may = false;
        // A failed count ends the delete here, as the number of rows left is then unknown.
        if (!runGuarded(ctx().prompter, [&] { may = CompanyRules::canDelete(ctx().db); }))
            return;
        if (!may) {
            ctx().prompter.MsgWarn(kLastRow);
            return;
        }
    }
    TfmBaseChildBrowse::deleteClicked();
}
