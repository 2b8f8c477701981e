/*
 * Shows the price list in ID order and opens TfmSFxmEdit for a single item; listing, buttons and
 * editing commands come from the base window, which the constructor only configures.
 */
#include "charging/TfmSfXmInfo.h"

#include "charging/TfmSFxmEdit.h"

TfmSfXmInfo::TfmSfXmInfo(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setRecordEditor<TfmSFxmEdit>(kNoRecord);
    setWindowTitle(kTitle);
    setHint(QStringLiteral("Oral_ChargeItem"));
    setListSql(QStringLiteral("select * from Oral_ChargeItem order by ID"));
    setColumns({
        GridColumn(QStringLiteral("Charge_Name"), QStringLiteral("收费项目名称")).count().wide(260),
        GridColumn(QStringLiteral("Charge_Price"), QStringLiteral("单价")).fmt(QStringLiteral("0.00")),
        GridColumn(QStringLiteral("Charge_Unit"), QStringLiteral("单位")),
    });
    // Runs the inherited addClicked, so adding from here follows the base window's own path.
    addBottomButton(QStringLiteral("添加项目"), QStringLiteral("btnAddItem"), [this] { addClicked(); });
    addMenuButton(QStringLiteral("编辑"));
}

void TfmSfXmInfo::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmSfXmInfo>(ctx, owner);
}

