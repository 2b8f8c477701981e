/*
 * Lists the Oral_Color rows in ID order for two uses: openWindow shows the list modally, while
 * pickShade opens it to choose one row and returns that row. TfmSeHaoEdit, registered in the
 * constructor, edits the records.
 */
#include "denture/TfmSehao.h"

#include "denture/TfmSeHaoEdit.h"

TfmSehao::TfmSehao(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setRecordEditor<TfmSeHaoEdit>(kNoRecord);
    setWindowTitle(kTitle);
    resize(560, 520); // two columns need no more
    setHint(QStringLiteral("Oral_Color"));
    setListSql(QStringLiteral("select * from Oral_Color order by ID"));
    setColumns({
        GridColumn(QStringLiteral("ID"), QStringLiteral("编号")).wide(70),
        GridColumn(QStringLiteral("Color_Name"), QStringLiteral("色号名称")).count().wide(300),
    });
    addBottomButton(QStringLiteral("添加色号信息"), QStringLiteral("btnAddShade"), [this] { addClicked(); });
    addMenuButton(QStringLiteral("编辑"));
}

void TfmSehao::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmSehao>(ctx, owner);
}

std::optional<PickedRow> TfmSehao::pickShade(AppContext &ctx, QWidget *owner, const QVariant &currentId)
{
    // The current ID follows the prefix as text: 7 gives "color_sp-7", no ID the bare prefix.
    return pick<TfmSehao>(ctx, owner, QStringLiteral("color_sp-") + currentId.toString());
}

