#include "denture/TfmYCJGInfo.h"

#include "denture/TfmYCjg_Edit.h"

TfmYCJGInfo::TfmYCJGInfo(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setWindowTitle(kTitle);
    setHint(QStringLiteral("Oral_ProcessUnit"));
    setListSql(QStringLiteral("select * from Oral_ProcessUnit order by ID"));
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
    return pick<TfmYCJGInfo>(ctx, owner, QStringLiteral("Uint_sp-") + currentId.toString());
}

void TfmYCJGInfo::runEditor(const QString &mode)
{
    auto *editor = TfmDataEdit::CreateWithMode<TfmYCjg_Edit>(ctx(), this, mode);
    if (!editor)
        return;
    editor->exec();
    const qint64 id = editor->ADOQueryMaster->currentId();
    delete editor;
    // Reopened like the other catalogues, so a laboratory just added is listed at once.
    reopenList();
    if (id >= 0)
        ADOQueryMaster->locate(QStringLiteral("ID"), id);
}

void TfmYCJGInfo::addRecord()
{
    runEditor(QStringLiteral("Add-Oral_ProcessUnit-none"));
}

void TfmYCJGInfo::editRecord()
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoRecord);
        return;
    }
    runEditor(QStringLiteral("Edit-Oral_ProcessUnit-") + QString::number(id));
}

void TfmYCJGInfo::openRecord()
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoRecord);
        return;
    }
    runEditor(QStringLiteral("Browse-Oral_ProcessUnit-") + QString::number(id));
}
