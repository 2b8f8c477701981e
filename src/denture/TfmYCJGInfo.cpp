/*
 * Lists the Oral_ProcessUnit rows in ID order and serves two uses: openWindow shows them modally,
 * pickLaboratory returns one chosen row to the caller. Records are added and edited in
 * TfmYCjg_Edit.
 */
#include "denture/TfmYCJGInfo.h"

#include "denture/TfmYCjg_Edit.h"

TfmYCJGInfo::TfmYCJGInfo(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setRecordEditor<TfmYCjg_Edit>(kNoRecord);
    setWindowTitle(kTitle);
    setHint(QStringLiteral("Oral_ProcessUnit"));
    setListSql(QStringLiteral("select * from Oral_ProcessUnit order by ID"));
    // The field names have to match the columns that the select returns, so spellings such as
    // "Unit_Moblie" must stay as they are.
    setColumns({
        GridColumn(QStringLiteral("Unit_Name"), QStringLiteral("加工厂名称")).count().wide(200),
        GridColumn(QStringLiteral("Unit_Tel"), QStringLiteral("电话")),
        GridColumn(QStringLiteral("Unit_Moblie"), QStringLiteral("手机")),
        GridColumn(QStringLiteral("Unit_Lxr"), QStringLiteral("联系人")),
        GridColumn(QStringLiteral("Unit_LxAddress"), QStringLiteral("地址")).wide(220),
        GridColumn(QStringLiteral("Unit_ZipCode"), QStringLiteral("邮编")),
        GridColumn(QStringLiteral("Unit_Email"), QStringLiteral("邮件")),
    });
    addBottomButton(QStringLiteral("添加工厂信息"), QStringLiteral("btnAddLaboratory"), [this] { addClicked(); });
    addMenuButton(QStringLiteral("编辑"));
}

void TfmYCJGInfo::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmYCJGInfo>(ctx, owner);
}

std::optional<PickedRow> TfmYCJGInfo::pickLaboratory(AppContext &ctx, QWidget *owner, const QVariant &currentId)
{
    // The prefix and the ID form one start text: 7 gives "Uint_sp-7".
    return pick<TfmYCJGInfo>(ctx, owner, QStringLiteral("Uint_sp-") + currentId.toString());
}

