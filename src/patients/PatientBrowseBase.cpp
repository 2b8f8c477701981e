/*
 * Runs the list behind the patient windows: one statement loads the patients into ADOQueryMaster,
 * and rows narrows, reloads and restores that set. Searching, refreshing and showing all go
 * through rows and turn a DbError into a message here. The edit commands pass a mode string to
 * runEditor, where the editor's result decides whether single rows or the whole list are read
 * again.
 */
#include "patients/PatientBrowseBase.h"

#include "framework/WindowLinks.h"
#include "patients/TfmHZ_infoEdit.h"

#include <QAction>
#include <algorithm>
#include <QMenu>

PatientBrowseBase::PatientBrowseBase(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setHint(kTable);
    // The same statement PatientListRows tests for, so a search can narrow the rows already loaded
    // instead of opening the list again.
    setListSql(PatientListRows::allPatientsSql());
    rows = new PatientListRows(ctx, ADOQueryMaster, this);

    nFuZhen = new QAction(QStringLiteral("查看添加复诊"), this);
    nFuZhen->setObjectName(QStringLiteral("nFuZhen"));
    ppMEdit->addAction(nFuZhen);
    connect(nFuZhen, &QAction::triggered, this, &PatientBrowseBase::openRevisits);

}

// The order of fields decides the order of the columns, and a name given twice gives two columns.
QList<GridColumn> PatientBrowseBase::patientColumns(const QStringList &fields)
{
    const QString day = QStringLiteral("yyyy-MM-dd");
    // Built on the first call and reused later; callers get copies, so changing a returned column
    // does not reach this table.
    static const QList<GridColumn> all{
        GridColumn(QStringLiteral("hz_blh"), QStringLiteral("病历号")),
        GridColumn(QStringLiteral("hz_Name"), QStringLiteral("姓名")),
        GridColumn(QStringLiteral("hz_sp"), QStringLiteral("首拼")).wide(60),
        GridColumn(QStringLiteral("hz_sex"), QStringLiteral("性别")).wide(44),
        GridColumn(QStringLiteral("hz_age"), QStringLiteral("年龄")).wide(60),
        GridColumn(QStringLiteral("hz_birthday"), QStringLiteral("生日")).fmt(day),
        GridColumn(QStringLiteral("hz_Tel"), QStringLiteral("电话")).wide(110),
        GridColumn(QStringLiteral("hz_Moblie"), QStringLiteral("手机")).wide(110),
        GridColumn(PatientListRows::kDoctor, QStringLiteral("医生")).wide(60),
        GridColumn(QStringLiteral("hz_Address"), QStringLiteral("地址")),
        GridColumn(QStringLiteral("hz_Source"), QStringLiteral("患者来源")),
        GridColumn(QStringLiteral("hz_Return_visit"), QStringLiteral("下次回访时间")).fmt(day),
        GridColumn(QStringLiteral("hz_Member"), QStringLiteral("会员等级")),
        GridColumn(QStringLiteral("hz_Member_Number"), QStringLiteral("会员卡号")),
        GridColumn(QStringLiteral("hz_Memo"), QStringLiteral("备注")),
        GridColumn(QStringLiteral("hz_firstDate"), QStringLiteral("初诊时间")).fmt(day),
        GridColumn(QStringLiteral("hz_Culture"), QStringLiteral("学历")),
        GridColumn(QStringLiteral("hz_Professional"), QStringLiteral("职业")),
        GridColumn(QStringLiteral("hz_Email"), QStringLiteral("邮件")),
        GridColumn(QStringLiteral("hz_ID"), QStringLiteral("身份证")),
        GridColumn(QStringLiteral("hz_type"), QStringLiteral("患者分类")),
        GridColumn(QStringLiteral("hz_ZipCode"), QStringLiteral("邮编")),
        GridColumn(QStringLiteral("hz_Nation"), QStringLiteral("民族")),
        GridColumn(PatientListRows::kInspection, QStringLiteral("口腔检查")),
        GridColumn(PatientListRows::kTreatment, QStringLiteral("简要治疗过程")),
    };
    QList<GridColumn> out;
    for (const QString &f : fields) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const GridColumn &c) { return c.field == f; });
        // An unknown name stops a debug build; with asserts compiled out, the test below skips the
        // column instead of dereferencing end().
        Q_ASSERT_X(it != all.end(), "patientColumns", qPrintable(f));
        if (it != all.end())
            out << *it;
    }
    return out;
}

void PatientBrowseBase::prepare()
{
    TfmBaseChildBrowse::prepare();
    // The program starts the index when the database opens; a window opened
    // before it is ready searches the store meanwhile and never waits for it.
    rows->index().buildInBackground();
}

bool PatientBrowseBase::searchPatients(const QString &text, PatientSearchIndex::Fields fields)
{
    try {
        // rows records the text only after the index has answered, so a failed search is not the
        // one a later refresh repeats.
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
        // reload saves the search and the current ID before it opens the list again, because the
        // reset that follows clears the search state.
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
        // When the list already holds the full statement this only drops the row filter; otherwise
        // the list is opened again, which can fail.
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
    // Only the patients saved or deleted are read again; a renumbering changed
    // many, so the list is.
    if (r.renumbered || r.touched.empty()) {
        // reload has already gone back to the row that was current; locate then moves to the saved
        // patient, unless the refresh failed or savedId is negative.
        if (refreshPatients() && r.savedId >= 0)
            ADOQueryMaster->locate(QStringLiteral("ID"), r.savedId);
        return;
    }
    try {
        // A search in force is run again, so with touched {42} and savedId 42 that patient is
        // selected only if the list still finds it.
        rows->reloadPatients(r.touched, r.savedId);
    } catch (const DbError &) {
        ctx().prompter.ShowMessage(kRefreshError);
    }
}

void PatientBrowseBase::openRevisits()
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoRecord);
        return;
    }
    WindowLinks::get().openForPatient(WindowLinks::PatientCommand::Revisits, ctx(), this, id);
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
    // For patient 42 the mode reads Edit-Oral_Patient-42.
    runEditor(QStringLiteral("Edit-Oral_Patient-") + QString::number(id));
}

void PatientBrowseBase::openRecord()
{
    const qint64 id = ADOQueryMaster->currentId();
    // Without a current row this stays silent, where editRecord shows a warning.
    if (id < 0)
        return;
    runEditor(QStringLiteral("Browse-Oral_Patient-") + QString::number(id));
}
