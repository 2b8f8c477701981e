/*
 * Lists bills, narrows them to one patient and shows the lines of the current bill, with commands
 * to add, open and delete. Control runs as a chain of signals: search text refills the patient
 * list, a new current patient reopens the bill list, and a reset or row change there reloads the
 * lines pane. The commands read their data from the current row of the bill list and check the
 * user's right before they act. openBill also relies on the lines pane already showing the current
 * bill, since it picks the receipt form from those lines.
 */
#include "charging/TfmHzSf.h"

#include "charging/ChargeParts.h"
#include "charging/ChargeQueries.h"
#include "charging/ChargeQueryParts.h"
#include "charging/Tfm_JmsfNew.h"
#include "common/WindowRoutines.h"
#include "framework/Report.h"
#include "common/StoreGuard.h"
#include "patients/PatientListRows.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmHzSf::TfmHzSf(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setObjectName(QStringLiteral("fmHzSf"));
    setWindowTitle(kTitle);
    resize(1200, 720);
    setHint(QStringLiteral("Oral_ChargeMain"));
    const QString money = QStringLiteral("0.00");
    setColumns({GridColumn(QStringLiteral("Patient_Name"), QStringLiteral("患者")).count(QStringLiteral("计数:")),
                GridColumn(QStringLiteral("Charge_dh"), QStringLiteral("单号")),
                GridColumn(QStringLiteral("Charge_Yskx"), QStringLiteral("应收账款")).fmt(money).sum(),
                GridColumn(QStringLiteral("Charge_YH"), QStringLiteral("优惠后金额")).fmt(money).sum(),
                GridColumn(QStringLiteral("Charge_Sskx"), QStringLiteral("实收账款")).fmt(money).sum(),
                GridColumn(QStringLiteral("Owed"), QStringLiteral("欠款")).fmt(money).sum(),
                GridColumn(QStringLiteral("Charge_Fkfs"), QStringLiteral("付款方式")),
                GridColumn(QStringLiteral("Doctor_Name"), QStringLiteral("经手人")),
                GridColumn(QStringLiteral("CREATEDATE"), QStringLiteral("日期")).fmt(QStringLiteral("yyyy-MM-dd")),
                GridColumn(QStringLiteral("Charge_Memo"), QStringLiteral("备注")).wide(160)});
    ADOQueryMaster->setFieldType(QStringLiteral("Owed"), ColumnType::Double);
    ADOQueryMaster->setFieldType(QStringLiteral("Patient_Name"), ColumnType::Text);
    ADOQueryMaster->setFieldType(QStringLiteral("Doctor_Name"), ColumnType::Text);
    nFind->setVisible(false);
    nAdd->setText(QStringLiteral("添加收费 &N"));
    nEdit->setText(QStringLiteral("打开单据 &E"));

    auto *side = Named(new QGroupBox(QStringLiteral("患者列表"), this), QStringLiteral("pnlPatients"));
    auto *sl = new QVBoxLayout(side);
    auto *sr = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("①姓名/首拼查询&F"), side);
    edtSearch = Named(new QLineEdit(side), QStringLiteral("edtSearch"), QStringLiteral("姓名/首拼查询"));
    label->setBuddy(edtSearch);
    sr->addWidget(label);
    sr->addWidget(edtSearch, 1);
    sl->addLayout(sr);
    qyPatients = new RecordSet(ctx, this);
    qyPatients->setObjectName(QStringLiteral("qyPatients"));
    m_rows = new PatientListRows(ctx, qyPatients, this);
    grdPatients = Named(new GridView(side), QStringLiteral("grdPatients"), QStringLiteral("患者列表"));
    grdPatients->setRecordSet(qyPatients);
    grdPatients->setFitToWidth(true);
    grdPatients->setColumns({GridColumn(QStringLiteral("hz_Name"), QStringLiteral("患者姓名")).count(),
                             GridColumn(QStringLiteral("hz_sex"), QStringLiteral("性别")),
                             GridColumn(QStringLiteral("hz_Moblie"), QStringLiteral("手机"))});
    grdPatients->setFooterVisible(true);
    sl->addWidget(grdPatients, 1);
    side->setFixedWidth(300);
    gridRow()->addWidget(side);

    pnlLines = new BillLinesView(ctx, this);
    // The cast is unchecked and relies on the base window using a vertical box layout. Inserting
    // at the index of pnlBottom puts the lines between the bill list and the bottom bar.
    auto *lay = static_cast<QVBoxLayout *>(layout());
    lay->insertWidget(lay->indexOf(pnlBottom), pnlLines);

    btnAddBill = addBottomButton(QStringLiteral("②添加收费 &A"), QStringLiteral("btnAddBill"), [this] { addRecord(); });
    addMenuButton(QStringLiteral("编辑"));

    // Until a patient is chosen: the bills of the last thirty days.
    const QDate today = ctx.clock.today();
    // On 31 March, for example, the range starts on 1 March. The statement is just set here; no
    // rows are needed while the window is being built.
    const ChargeStatement s = ChargeQueries::bills(ctx.db.dialect(), ChargeFilter::days(today.addDays(-30), today));
    setListSql(s.sql, s.values);

    // The signals are connected last, when the widgets and record sets their handlers use exist.
    // The bill list needs both of its connections: one covers a reload, the other a move to
    // another row.
    connect(edtSearch, &QLineEdit::textChanged, this, &TfmHzSf::searchPatients);
    connect(qyPatients, &RecordSet::currentRowChanged, this, &TfmHzSf::patientChanged);
    connect(ADOQueryMaster, &RecordSet::reset, this, &TfmHzSf::showLines);
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, this, &TfmHzSf::showLines);
}

void TfmHzSf::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmHzSf>(ctx, owner);
}

void TfmHzSf::prepare()
{
    TfmBaseChildBrowse::prepare();
    // This runs once by hand after the base has prepared the list, so the lines pane matches
    // whatever row is current, or opens empty when there is none.
    showLines();
}

void TfmHzSf::searchPatients(const QString &text)
{
    runGuarded(ctx().prompter, [&] {
        m_rows->search(text, PatientSearchIndex::Name | PatientSearchIndex::Initials);
    });
}

qint64 TfmHzSf::currentPatient() const
{
    // Zero stands for no patient, and the callers test for it. The open check comes first, so
    // neither row nor id is asked of a closed list.
    return qyPatients->isOpen() && qyPatients->currentRow() >= 0 ? qyPatients->currentId() : 0;
}

void TfmHzSf::patientChanged()
{
    const qint64 id = currentPatient();
    // When a search leaves no current patient, the bill list stays as it was instead of being
    // emptied.
    if (id <= 0)
        return;
    const ChargeStatement s = ChargeQueries::patientBills(id);
    reopenWith(s.sql, s.values, kFindError);
}

void TfmHzSf::showLines()
{
    pnlLines->showCurrentBill(*ADOQueryMaster);
}

void TfmHzSf::addRecord()
{
    if (!CanAppend) {
        ctx().prompter.MsgWarn(kNoAppendRight);
        return;
    }
    const qint64 patient = currentPatient();
    Tfm_JmsfNew::openForPatient(ctx(), this, patient);
    // With a patient chosen, their bills are queried anew, which brings in the bill just entered.
    // Without one the entry window was given 0 as the patient, and the list is reopened with the
    // statement it has.
    if (patient > 0)
        patientChanged();
    else
        reopenList();
}

void TfmHzSf::openBill()
{
    if (ADOQueryMaster->currentRow() < 0)
        return;
    if (!CanPrint) {
        ctx().prompter.MsgWarn(kNoPrint);
        return;
    }
    const QString number = ADOQueryMaster->value(QStringLiteral("Charge_dh")).toString();
    const Money::Fen owed = Money::fromStore(ADOQueryMaster->value(QStringLiteral("Owed")));
    runGuarded(ctx().prompter, [&] {
        // An itemised bill counts its lines; a simple bill's lines have no quantity.
        bool itemised = false;
        // One line with a quantity is enough: counts of null, null and 2 give the itemised
        // receipt. Nulls throughout, or no lines at all, give the simple one.
        for (int r = 0; r < pnlLines->qyLines->rowCount(); ++r)
            itemised = itemised || !pnlLines->qyLines->value(r, QStringLiteral("Charge_Count")).isNull();
        std::unique_ptr<Report> r =
            ChargeParts::receipt(ctx(), itemised ? Report::kItemisedReceipt : Report::kReceipt, number, owed);
        r->preview(this);
    });
}

void TfmHzSf::deleteClicked()
{
    if (!CanDelete) {
        ctx().prompter.MsgWarn(kNoDeleteRight);
        return;
    }
    if (ADOQueryMaster->currentRow() < 0)
        return;
    // Number, version and listing are taken before the questions, so both questions and the
    // deletion speak of the same row.
    const QString number = ADOQueryMaster->value(QStringLiteral("Charge_dh")).toString();
    const QVariant version = ADOQueryMaster->value(QStringLiteral("RowVersion"));
    const QString listing = RecordListing(*ADOQueryMaster, ADOQueryMaster->currentRow());
    // Asked twice, as the clinic is used to for money.
    for (int i = 0; i < 2; ++i)
        if (ctx().prompter.MsgAskOKCancel(listing, QStringLiteral("删除提醒")) != PromptButton::Ok)
            return;
    // After a failed deletion the error has been reported and the list is left alone; the reload
    // below follows a successful one.
    if (!runGuarded(ctx().prompter, [&] { ChargeQueries::deleteBill(ctx().db, number, version); }))
        return;
    reopenList();
}
