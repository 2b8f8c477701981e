#include "patients/PatientBrowseBase.h"

#include "patients/TfmHZ_infoEdit.h"

#include <QAction>
#include <QMenu>

PatientBrowseBase::PatientBrowseBase(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setHint(kTable);
    setListSql(PatientListRows::allPatientsSql());
    rows = new PatientListRows(ctx, ADOQueryMaster, this);

    nFuZhen = new QAction(QStringLiteral("查看添加复诊"), this);
    nFuZhen->setObjectName(QStringLiteral("nFuZhen"));
    nFuZhen->setEnabled(false);
    ppMEdit->addAction(nFuZhen);

    // A refresh repeats the search the list shows.
    disconnect(nRefresh, &QAction::triggered, this, &TfmBaseChildBrowse::refreshClicked);
    connect(nRefresh, &QAction::triggered, this, &PatientBrowseBase::refreshPatients);
}

void PatientBrowseBase::prepare()
{
    TfmBaseChildBrowse::prepare();
    // Ready with the list, so that the first letter typed is as quick as the rest;
    // the index is shared, so only the first patient window of a run builds it.
    rows->index().refresh();
}

bool PatientBrowseBase::searchPatients(const QString &text, PatientSearchIndex::Fields fields)
{
    try {
        rows->search(text, fields);
        return true;
    } catch (const DbError &e) {
        ctx().prompter.ShowMessage(kFindError + e.message());
        return false;
    }
}

bool PatientBrowseBase::refreshPatients()
{
    try {
        rows->reload();
        return true;
    } catch (const DbError &) {
        ctx().prompter.ShowMessage(kRefreshError);
        return false;
    }
}

void PatientBrowseBase::ShowAll()
{
    clearSearch();
    try {
        rows->showAll();
    } catch (const DbError &) {
        ctx().prompter.ShowMessage(kRefreshError);
    }
}

void PatientBrowseBase::runEditor(const QString &mode)
{
    const TfmHZ_infoEdit::RunResult r = TfmHZ_infoEdit::run(ctx(), this, mode);
    if (!r.changed)
        return;
    // Unlike the old program, the list shows what was just saved: a patient added
    // there would otherwise be missing from every search until the next refresh.
    if (refreshPatients() && r.savedId >= 0)
        ADOQueryMaster->locate(QStringLiteral("ID"), r.savedId);
}

void PatientBrowseBase::addRecord()
{
    runEditor(TfmHZ_infoEdit::kAddMode);
}

void PatientBrowseBase::editRecord()
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoRecord);
        return;
    }
    runEditor(QStringLiteral("Edit-Oral_Patient-") + QString::number(id));
}

void PatientBrowseBase::openRecord()
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0)
        return;
    runEditor(QStringLiteral("Browse-Oral_Patient-") + QString::number(id));
}
