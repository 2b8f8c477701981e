/*
 * Sets up the base browse window for the Oral_ProcessObject table, with TfmJGDX_edit as its record
 * editor. The same window serves two uses: openWindow() shows it modally for upkeep, and
 * pickObject() returns a chosen row.
 */
#include "denture/TfmJGDX.h"

#include "denture/TfmJGDX_edit.h"

TfmJGDX::TfmJGDX(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setRecordEditor<TfmJGDX_edit>(kNoRecord);
    setWindowTitle(kTitle);
    resize(560, 520); // two columns need no more
    setHint(QStringLiteral("Oral_ProcessObject"));
    setListSql(QStringLiteral("select * from Oral_ProcessObject order by ID"));
    setColumns({
        GridColumn(QStringLiteral("ID"), QStringLiteral("编号")).wide(70),
        GridColumn(QStringLiteral("Process_ObjectName"), QStringLiteral("加工对象")).count().wide(300),
    });
    addBottomButton(QStringLiteral("添加加工对象"), QStringLiteral("btnAddObject"), [this] { addClicked(); });
    addMenuButton(QStringLiteral("编辑"));
}

void TfmJGDX::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmJGDX>(ctx, owner);
}

std::optional<PickedRow> TfmJGDX::pickObject(AppContext &ctx, QWidget *owner, const QVariant &currentId)
{
    // The key joins the spelling-code column and the current id: id 12 gives "obj_sp-12", and no
    // id leaves just "obj_sp-".
    return pick<TfmJGDX>(ctx, owner, QStringLiteral("obj_sp-") + currentId.toString());
}

