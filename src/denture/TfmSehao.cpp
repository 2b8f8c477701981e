#include "denture/TfmSehao.h"

#include "denture/TfmSeHaoEdit.h"

TfmSehao::TfmSehao(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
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
    return pick<TfmSehao>(ctx, owner, QStringLiteral("color_sp-") + currentId.toString());
}

void TfmSehao::runEditor(const QString &mode)
{
    auto *editor = TfmDataEdit::CreateWithMode<TfmSeHaoEdit>(ctx(), this, mode);
    if (!editor)
        return;
    editor->exec();
    const qint64 id = editor->ADOQueryMaster->currentId();
    delete editor;
    reopenList();
    if (id >= 0)
        ADOQueryMaster->locate(QStringLiteral("ID"), id);
}

void TfmSehao::addRecord()
{
    runEditor(QStringLiteral("Add-Oral_Color-none"));
}

void TfmSehao::editRecord()
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoRecord);
        return;
    }
    runEditor(QStringLiteral("Edit-Oral_Color-") + QString::number(id));
}

void TfmSehao::openRecord()
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoRecord);
        return;
    }
    runEditor(QStringLiteral("Browse-Oral_Color-") + QString::number(id));
}
