#include "charging/TfmSfXmInfo.h"

#include "charging/TfmSFxmEdit.h"

TfmSfXmInfo::TfmSfXmInfo(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setWindowTitle(kTitle);
    setHint(QStringLiteral("Oral_ChargeItem"));
    setListSql(QStringLiteral("select * from Oral_ChargeItem order by ID"));
    setColumns({
        GridColumn(QStringLiteral("Charge_Name"), QStringLiteral("收费项目名称")).count().wide(260),
        GridColumn(QStringLiteral("Charge_Price"), QStringLiteral("单价")).fmt(QStringLiteral("0.00")),
        GridColumn(QStringLiteral("Charge_Unit"), QStringLiteral("单位")),
    });
    addBottomButton(QStringLiteral("添加项目"), QStringLiteral("btnAddItem"), [this] { addClicked(); });
    addMenuButton(QStringLiteral("编辑"));
}

void TfmSfXmInfo::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmSfXmInfo>(ctx, owner);
}

void TfmSfXmInfo::runEditor(const QString &mode)
{
    auto *editor = TfmDataEdit::CreateWithMode<TfmSFxmEdit>(ctx(), this, mode);
    if (!editor)
        return;
    editor->exec();
    const qint64 id = editor->ADOQueryMaster->currentId();
    delete editor;
    reopenList();
    // The item just added or changed stays current.
    if (id >= 0)
        ADOQueryMaster->locate(QStringLiteral("ID"), id);
}

void TfmSfXmInfo::addRecord()
{
    runEditor(QStringLiteral("Add-Oral_ChargeItem-none"));
}

void TfmSfXmInfo::editRecord()
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoRecord);
        return;
    }
    runEditor(QStringLiteral("Edit-Oral_ChargeItem-") + QString::number(id));
}

void TfmSfXmInfo::openRecord()
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoRecord);
        return;
    }
    runEditor(QStringLiteral("Browse-Oral_ChargeItem-") + QString::number(id));
}
