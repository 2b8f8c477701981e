#include "charging/ChargeParts.h"

#include "common/AppContext.h"
#include "common/TextRoutines.h"
#include "framework/GridView.h"
#include "framework/Report.h"
#include "maintenance/Doctors.h"
#include "patients/PatientListRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace ChargeParts {

const QStringList &paymentMethods()
{
    static const QStringList m{QStringLiteral("现金"), QStringLiteral("转账"), QStringLiteral("会员卡"),
                               QStringLiteral("银行卡"), QStringLiteral("医保卡"), QStringLiteral("扣减预付款"),
                               QStringLiteral("其他")};
    return m;
}

const QStringList &rates()
{
    static const QStringList r = [] {
        QStringList out;
        for (int h = 100; h >= 10; h -= 5)
            out << QStringLiteral("%1.%2").arg(h / 100).arg(h % 100, 2, 10, QChar(u'0'));
        return out;
    }();
    return r;
}

int rateHundredths(const QString &rateText)
{
    return int(Money::parse(rateText).value_or(100));
}

PatientInfo patient(AppContext &ctx, qint64 id)
{
    PatientInfo p;
    QSqlQuery q = ctx.db.query(QStringLiteral("SELECT ID, hz_Name, hz_Member FROM Oral_Patient WHERE ID=?"), {id});
    if (q.next()) {
        p.id = q.value(0).toLongLong();
        p.name = q.value(1).toString();
        p.member = q.value(2).toString();
    }
    return p;
}

QPair<qint64, QString> firstDoctor(AppContext &ctx)
{
    const QList<Doctor> doctors = Doctors::all(ctx.db);
    if (doctors.isEmpty())
        return {0, QString()};
    return {doctors.first().id, doctors.first().name};
}

namespace {

void fillReceipt(AppContext &ctx, Report &r, const QString &templateName, const QString &billNumber, Money::Fen owed)
{
    const QString lineName = templateName == Report::kItemisedReceipt ? QStringLiteral("明细项目") : QStringLiteral("项目名称");
    QSqlQuery h = ctx.db.query(
        QStringLiteral("SELECT m.*, p.hz_Name AS pname, d.Medical_Name AS dname FROM Oral_ChargeMain m "
                       "LEFT JOIN Oral_Patient p ON p.ID=m.Patient_id LEFT JOIN Oral_Medical d ON d.ID=m.Patient_Handing "
                       "WHERE m.Charge_dh=?"),
        {billNumber});
    ReportDataset header = ReportDataset::fromQuery(h);
    double paid = 0;
    if (!header.isEmpty()) {
        header.setValue(0, QStringLiteral("患者"), header.value(0, QStringLiteral("pname")));
        header.setValue(0, QStringLiteral("经手人"), header.value(0, QStringLiteral("dname")));
        header.setValue(0, QStringLiteral("欠款"), Money::toDouble(owed));
        paid = Money::toDouble(Money::fromStore(header.value(0, QStringLiteral("Charge_Sskx"))));
    }
    QSqlQuery l = ctx.db.query(QStringLiteral("SELECT c.*, i.Charge_Name AS iname FROM Oral_Charge c "
                                              "LEFT JOIN Oral_ChargeItem i ON i.ID=c.Charge_ID WHERE c.Charge_dh=? ORDER BY c.ID"),
                               {billNumber});
    ReportDataset lines = ReportDataset::fromQuery(l);
    for (int i = 0; i < lines.rowCount(); ++i)
        lines.setValue(i, lineName, lines.value(i, QStringLiteral("iname")));
    r.setDataset(Report::kMaster, header);
    r.setDataset(Report::kLines, lines);
    r.setVariable(QStringLiteral("Title"), QString(ctx.login.CurrentCompanyName + QStringLiteral("收费单据")));
    r.setVariable(QStringLiteral("ssje"), MoneyToChinese(paid));
}

} // namespace

std::unique_ptr<Report> receipt(AppContext &ctx, const QString &templateName, const QString &billNumber, Money::Fen owed)
{
    auto r = std::make_unique<Report>(ctx, templateName);
    fillReceipt(ctx, *r, templateName, billNumber, owed);
    return r;
}

std::unique_ptr<Report> emptyReceipt(AppContext &ctx, const QString &templateName)
{
    auto r = std::make_unique<Report>(ctx, templateName);
    r->setVariable(QStringLiteral("Title"), QString(ctx.login.CurrentCompanyName + QStringLiteral("收费单据")));
    return r;
}

} // namespace ChargeParts

PatientPickPanel::PatientPickPanel(AppContext &ctx, QWidget *parent, const QString &nameCaption,
                                   const QString &mobileCaption)
    : QFrame(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("pnlPatient"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral(" 选择患者"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold"));
    btnClose = new QPushButton(QStringLiteral("×"), this);
    btnClose->setObjectName(QStringLiteral("btnClosePatients"));
    btnClose->setAccessibleName(QStringLiteral("关闭"));
    btnClose->setFixedWidth(28);
    top->addWidget(title, 1);
    top->addWidget(btnClose);
    lay->addLayout(top);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("姓名/首拼查询&F"), this);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setAccessibleName(QStringLiteral("姓名/首拼查询"));
    label->setBuddy(edtSearch);
    row->addWidget(label);
    row->addWidget(edtSearch, 1);
    lay->addLayout(row);

    patients = new RecordSet(ctx, this);
    m_rows = new PatientListRows(ctx, patients, this);
    grid = new GridView(this);
    grid->setObjectName(QStringLiteral("grdPatients"));
    grid->setRecordSet(patients);
    grid->setColumns({GridColumn(QStringLiteral("hz_Name"), nameCaption).count(),
                      GridColumn(QStringLiteral("hz_sex"), QStringLiteral("性别")),
                      GridColumn(QStringLiteral("hz_Moblie"), mobileCaption)});
    lay->addWidget(grid, 1);
    hide();

    connect(edtSearch, &QLineEdit::textChanged, this, &PatientPickPanel::search);
    connect(grid, &GridView::recordDoubleClicked, this, [this](int) { choose(); });
    connect(btnClose, &QPushButton::clicked, this, &PatientPickPanel::choose);
}

void PatientPickPanel::open()
{
    search(edtSearch->text());
    show();
    raise();
    edtSearch->setFocus();
}

void PatientPickPanel::search(const QString &text)
{
    try {
        m_rows->search(text, PatientSearchIndex::Name | PatientSearchIndex::Initials);
    } catch (const DbError &) {
        // A failed search leaves the rows shown as they were.
    }
}

void PatientPickPanel::choose()
{
    hide();
    if (patients->isOpen() && patients->currentRow() >= 0)
        emit chosen(patients->currentId());
}
