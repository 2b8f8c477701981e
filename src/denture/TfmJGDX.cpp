#include "denture/TfmJGDX.h"

#include "denture/TfmJGDX_edit.h"

TfmJGDX::TfmJGDX(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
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
    return pick<TfmJGDX>(ctx, owner, QStringLiteral("obj_sp-") + currentId.toString());
}

void TfmJGDX::runEditor(const QString &mode)
{
    auto *editor = TfmDataEdit::CreateWithMode<TfmJGDX_edit>(ctx(), this, mode);
    if (!editor)
        return;
    editor->exec();
    const qint64 id = editor->ADOQueryMaster->currentId();
    delete editor;
    reopenList();
    if (id >= 0)
        ADOQueryMaster->locate(QStringLiteral("ID"), id);
}

void TfmJGDX::addRecord()
{
    runEditor(QStringLiteral("Add-Oral_ProcessObject-none"));
}

void TfmJGDX::editRecord()
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoRecord);
        return;
    }
    runEditor(QStringLiteral("Edit-Oral_ProcessObject-") + QString::number(id));
}

void TfmJGDX::openRecord()
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoRecord);
        return;
    }
    runEditor(QStringLiteral("Browse-Oral_ProcessObject-") + QString::number(id));
}
