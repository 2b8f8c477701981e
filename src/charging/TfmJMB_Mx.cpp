#include "charging/TfmJMB_Mx.h"

#include "charging/ChargeParts.h"
#include "framework/DateBox.h"
#include "framework/GridView.h"
#include "framework/RecordSet.h"
#include "framework/Report.h"
#include "maintenance/TfmYSinfo.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kNoAppend = QStringLiteral("您无新增数据的权限。请与管理员联系!");
const QString kNoEdit = QStringLiteral("您无修改数据的权限。请与管理员联系!");
const QString kNoDelete = QStringLiteral("您没有删除数据的权限。请与管理员联系!");
enum LineColumn { ColItem, ColPrice, ColCount, ColAmount, ColMemo };

QString shown(const std::optional<Money::Fen> &f)
{
    return f ? Money::text(*f) : QString();
}

} // namespace

TfmJMB_Mx::TfmJMB_Mx(AppContext &ctx, QWidget *owner, qint64 patientId) : TfmBase(ctx, owner), m_startPatient(patientId)
{
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("TfmJMB_Mx"));
    resize(1000, 640);
    auto *main = new QHBoxLayout(this);

    // --- price list -------------------------------------------------------------
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("pnlItems"));
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    auto *leftTitle = new QLabel(QStringLiteral("明细项目列表"), left);
    leftTitle->setStyleSheet(QStringLiteral("font-weight: bold"));
    ll->addWidget(leftTitle);
    auto *pyRow = new QHBoxLayout;
    edtPy = new QLineEdit(left);
    edtPy->setObjectName(QStringLiteral("edtPy"));
    edtPy->setAccessibleName(QStringLiteral("拼音查询:"));
    pyRow->addWidget(new QLabel(QStringLiteral("拼音查询:"), left));
    pyRow->addWidget(edtPy, 1);
    ll->addLayout(pyRow);
    qyItems = new RecordSet(ctx, this);
    qyItems->setSql(QStringLiteral("SELECT * FROM Oral_ChargeItem ORDER BY ID"));
    grdItems = new GridView(left);
    grdItems->setObjectName(QStringLiteral("grdItems"));
    grdItems->setRecordSet(qyItems);
    grdItems->setColumns({GridColumn(QStringLiteral("Charge_Name"), QStringLiteral("明细项目")).count(),
                          GridColumn(QStringLiteral("Charge_Unit"), QStringLiteral("单位")),
                          GridColumn(QStringLiteral("Charge_Price"), QStringLiteral("单价")).fmt(QStringLiteral("0.00"))});
    ll->addWidget(grdItems, 1);
    left->setMinimumWidth(300);
    main->addWidget(left);

    auto *right = new QVBoxLayout;
    main->addLayout(right, 1);

    // --- patient band -------------------------------------------------------------
    auto *band = new QHBoxLayout;
    auto value = [this](const QString &name, const QString &caption) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        l->setAccessibleName(caption);
        l->setMinimumWidth(80);
        l->setStyleSheet(QStringLiteral("color: #0b3d91; font-weight: bold"));
        return l;
    };
    lblName = value(QStringLiteral("lblName"), QStringLiteral("患者姓名:"));
    lblMember = value(QStringLiteral("lblMember"), QStringLiteral("会员等级:"));
    lblBalance = value(QStringLiteral("lblBalance"), QStringLiteral("预付款还剩:"));
    btnFind = new QToolButton(this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setText(QStringLiteral("🔍"));
    btnFind->setToolTip(QStringLiteral("查找患者"));
    btnFind->setAccessibleName(QStringLiteral("查找患者"));
    band->addWidget(new QLabel(QStringLiteral("患者姓名:"), this));
    band->addWidget(lblName);
    band->addWidget(btnFind);
    band->addSpacing(16);
    band->addWidget(new QLabel(QStringLiteral("会员等级:"), this));
    band->addWidget(lblMember);
    band->addSpacing(16);
    band->addWidget(new QLabel(QStringLiteral("预付款还剩:"), this));
    band->addWidget(lblBalance);
    band->addStretch(1);
    right->addLayout(band);

    // --- lines --------------------------------------------------------------------
    twLines = new QTableWidget(0, 5, this);
    twLines->setObjectName(QStringLiteral("twLines"));
    twLines->setHorizontalHeaderLabels({QStringLiteral("明细项目"), QStringLiteral("单价"), QStringLiteral("数量"),
                                        QStringLiteral("金额"), QStringLiteral("备注")});
    twLines->horizontalHeader()->setStretchLastSection(true);
    twLines->setColumnWidth(ColItem, 160);
    twLines->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(twLines, 1);
    auto *footer = new QHBoxLayout;
    lblLineTotal = new QLabel(this);
    lblLineTotal->setObjectName(QStringLiteral("lblLineTotal"));
    lblCountTotal = new QLabel(this);
    lblCountTotal->setObjectName(QStringLiteral("lblCountTotal"));
    footer->addStretch(1);
    footer->addWidget(new QLabel(QStringLiteral("数量合计:"), this));
    footer->addWidget(lblCountTotal);
    footer->addSpacing(16);
    footer->addWidget(new QLabel(QStringLiteral("金额合计:"), this));
    footer->addWidget(lblLineTotal);
    right->addLayout(footer);
    pmLines = new QMenu(this);
    pmLines->setObjectName(QStringLiteral("pmLines"));
    QAction *nSaveLine = pmLines->addAction(QStringLiteral("保存"));
    QAction *nDeleteLine = pmLines->addAction(QStringLiteral("删除"));

    // --- amount band -------------------------------------------------------------
    auto *amounts = new QGridLayout;
    auto field = [this](const QString &name, const QString &caption, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setAccessibleName(caption);
        e->setReadOnly(readOnly);
        e->setAlignment(Qt::AlignRight);
        e->setMinimumWidth(64);
        return e;
    };
    edtPrior = field(QStringLiteral("edtPrior"), QStringLiteral("以往欠费"), true);
    edtDue = field(QStringLiteral("edtDue"), QStringLiteral("本次应缴"), true);
    edtTotal = field(QStringLiteral("edtTotal"), QStringLiteral("共计应收"), true);
    edtReduced = field(QStringLiteral("edtReduced"), QStringLiteral("优惠后费用"), false);
    edtPaid = field(QStringLiteral("edtPaid"), QStringLiteral("实际交纳"), false);
    edtOwed = field(QStringLiteral("edtOwed"), QStringLiteral("欠费"), true);
    cbRate = new QComboBox(this);
    cbRate->setObjectName(QStringLiteral("cbRate"));
    cbRate->setAccessibleName(QStringLiteral("打折"));
    cbRate->addItems(ChargeParts::rates());
    int col = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{edtPrior, edtDue, edtTotal, edtReduced, edtPaid, edtOwed, cbRate}) {
        amounts->addWidget(new QLabel(w->accessibleName(), this), 0, col);
        amounts->addWidget(w, 1, col++);
    }
    right->addLayout(amounts);
    auto *more = new QHBoxLayout;
    edtMemo = new QLineEdit(this);
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    edtMemo->setAccessibleName(QStringLiteral("备注"));
    cbMethod = new QComboBox(this);
    cbMethod->setObjectName(QStringLiteral("cbMethod"));
    cbMethod->setAccessibleName(QStringLiteral("支付方式"));
    cbMethod->addItems(ChargeParts::paymentMethods());
    edtDoctor = new QLineEdit(this);
    edtDoctor->setObjectName(QStringLiteral("edtDoctor"));
    edtDoctor->setReadOnly(true);
    btnDoctor = new QToolButton(this);
    btnDoctor->setObjectName(QStringLiteral("btnDoctor"));
    btnDoctor->setText(QStringLiteral("…"));
    deDate = new DateBox(this);
    deDate->setObjectName(QStringLiteral("deDate"));
    more->addWidget(new QLabel(QStringLiteral("备注"), this));
    more->addWidget(edtMemo, 1);
    more->addWidget(new QLabel(QStringLiteral("支付方式"), this));
    more->addWidget(cbMethod);
    more->addWidget(new QLabel(QStringLiteral("经手医生："), this));
    more->addWidget(edtDoctor);
    more->addWidget(btnDoctor);
    more->addWidget(new QLabel(QStringLiteral("收费日期"), this));
    more->addWidget(deDate);
    right->addLayout(more);
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const QString &caption, const QString &name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch(1);
    sbSave = button(QStringLiteral("保存"), QStringLiteral("sbSave"));
    sbDesign = button(QStringLiteral("修改报表"), QStringLiteral("sbDesign"));
    sbPrint = button(QStringLiteral("打印"), QStringLiteral("sbPrint"));
    sbClose = button(QStringLiteral("关闭"), QStringLiteral("sbClose"));
    right->addLayout(buttons);

    pnlPatient = new PatientPickPanel(ctx, this, QStringLiteral("姓名"), QStringLiteral("手机"));
    pnlPatient->setGeometry(320, 40, 420, 380);

    connect(edtPy, &QLineEdit::textChanged, this, &TfmJMB_Mx::locateItem);
    connect(grdItems, &GridView::recordDoubleClicked, this, &TfmJMB_Mx::addLine);
    connect(btnFind, &QToolButton::clicked, this, [this] { pnlPatient->open(); });
    connect(pnlPatient, &PatientPickPanel::chosen, this, &TfmJMB_Mx::choosePatient);
    connect(twLines, &QTableWidget::cellChanged, this, &TfmJMB_Mx::lineEdited);
    connect(twLines, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmLines->popup(twLines->viewport()->mapToGlobal(p)); });
    connect(nSaveLine, &QAction::triggered, this, [this] { twLines->setCurrentCell(twLines->currentRow(), ColItem); });
    connect(nDeleteLine, &QAction::triggered, this, &TfmJMB_Mx::deleteLine);
    connect(cbRate, &QComboBox::activated, this, &TfmJMB_Mx::rateChosen);
    connect(edtPaid, &QLineEdit::editingFinished, this, &TfmJMB_Mx::paidEdited);
    connect(edtReduced, &QLineEdit::textEdited, this, &TfmJMB_Mx::reducedEdited);
    connect(cbMethod, &QComboBox::activated, this, &TfmJMB_Mx::methodChosen);
    connect(edtMemo, &QLineEdit::textEdited, this, [this] { headerTouched(); });
    connect(btnDoctor, &QToolButton::clicked, this, &TfmJMB_Mx::pickDoctor);
    connect(sbSave, &QPushButton::clicked, this, &TfmJMB_Mx::save);
    connect(sbPrint, &QPushButton::clicked, this, &TfmJMB_Mx::print);
    connect(sbDesign, &QPushButton::clicked, this, &TfmJMB_Mx::designReport);
    connect(sbClose, &QPushButton::clicked, this, &QDialog::close);
}

TfmJMB_Mx::~TfmJMB_Mx() = default;

void TfmJMB_Mx::prepare()
{
    qyItems->open();
    for (int r = 0; r < qyItems->rowCount(); ++r)
        m_itemNames.insert(qyItems->value(r, QStringLiteral("ID")).toLongLong(),
                           qyItems->value(r, QStringLiteral("Charge_Name")).toString());
    const auto doctor = ChargeParts::firstDoctor(ctx());
    m_doctorId = doctor.first;
    edtDoctor->setText(doctor.second);
    deDate->setToday(ctx().clock.today());
    edtPrior->setText(QStringLiteral("0"));
    showLines();
    updateButtons();
    if (m_startPatient > 0)
        choosePatient(m_startPatient);
}

void TfmJMB_Mx::locateItem(const QString &text)
{
    // The first item whose initials begin with the text; no match keeps the current item.
    if (text.isEmpty())
        return;
    const int row = qyItems->find(QStringLiteral("Charge_sp"), text, true);
    if (row >= 0)
        qyItems->setCurrentRow(row);
}

void TfmJMB_Mx::choosePatient(qint64 patientId)
{
    try {
        const ChargeParts::PatientInfo p = ChargeParts::patient(ctx(), patientId);
        if (p.id == 0)
            return;
        // A bill with lines that was not saved is stored before the next one starts.
        if (m_entering && m_bill && !m_bill->lines.isEmpty() && !storeBill(true))
            return;
        if (!CanAppend) {
            ctx().prompter.MsgWarn(kNoAppend);
            return;
        }
        lblName->setText(p.name);
        lblMember->setText(p.member);
        m_balance = BillStore::advanceBalance(ctx().db, p.id);
        lblBalance->setText(Money::text(m_balance));
        BillStore store(ctx().db, ctx().login, ctx().clock);
        m_bill = store.start(p.id);
        m_bill->lineAudit = false;
        m_bill->doctorId = m_doctorId;
        m_entering = true;
        m_prior = BillStore::arrears(ctx().db, p.id);
        m_rate.reset();
        m_receivable.reset();
        m_filling = true;
        edtPrior->setText(Money::text(m_prior));
        edtReduced->clear();
        edtPaid->clear();
        edtOwed->clear();
        edtMemo->clear();
        cbMethod->setCurrentIndex(0);
        deDate->setNullableDate(m_bill->date);
        m_filling = false;
        showLines();
        linesChanged();
        updateButtons();
    } catch (const DbError &) {
        // A patient that cannot be read is not chosen.
    }
}

void TfmJMB_Mx::addLine(int itemRow)
{
    if (lblName->text().isEmpty()) {
        ctx().prompter.MsgWarn(kNoPatient);
        return;
    }
    if (!m_entering || !m_bill || itemRow < 0)
        return;
    if (!CanAppend) {
        ctx().prompter.MsgWarn(kNoAppend);
        return;
    }
    BillLine l;
    l.itemId = qyItems->value(itemRow, QStringLiteral("ID")).toLongLong();
    l.price = Money::fromStore(qyItems->value(itemRow, QStringLiteral("Charge_Price")));
    l.count = 1;
    m_bill->lines << l;
    showLines();
    linesChanged();
}

void TfmJMB_Mx::deleteLine()
{
    const int row = twLines->currentRow();
    if (!m_entering || !m_bill || row < 0 || row >= m_bill->lines.size())
        return;
    if (ctx().prompter.MsgAskOKCancel(kAskDeleteLine) != PromptButton::Ok)
        return;
    if (!CanDelete) {
        ctx().prompter.MsgWarn(kNoDelete);
        return;
    }
    m_bill->lines.removeAt(row);
    showLines();
    linesChanged();
}

void TfmJMB_Mx::showLines()
{
    m_filling = true;
    const QList<BillLine> lines = m_bill ? m_bill->lines : QList<BillLine>();
    twLines->setRowCount(int(lines.size()));
    Money::Fen total = 0;
    qint64 count = 0;
    for (int r = 0; r < lines.size(); ++r) {
        const BillLine &l = lines[r];
        auto set = [&](int c, const QString &text, bool editable) {
            auto *it = new QTableWidgetItem(text);
            if (!editable || !m_entering)
                it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            if (c != ColItem && c != ColMemo)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            twLines->setItem(r, c, it);
        };
        set(ColItem, m_itemNames.value(l.itemId), false);
        set(ColPrice, Money::text2(l.price), true);
        set(ColCount, QString::number(l.count.value_or(0)), true);
        set(ColAmount, Money::text2(l.amount()), false);
        set(ColMemo, l.memo, true);
        total += l.amount();
        count += l.count.value_or(0);
    }
    lblLineTotal->setText(Money::text2(total));
    lblCountTotal->setText(QString::number(count));
    m_filling = false;
}

void TfmJMB_Mx::lineEdited(int row, int column)
{
    if (m_filling || !m_bill || row >= m_bill->lines.size())
        return;
    if (!CanEdit) {
        ctx().prompter.MsgWarn(kNoEdit);
        // Shown again once the edited cell has finished signalling.
        QTimer::singleShot(0, this, &TfmJMB_Mx::showLines);
        return;
    }
    BillLine &l = m_bill->lines[row];
    const QString text = twLines->item(row, column)->text();
    if (column == ColPrice) {
        if (const auto f = Money::parse(text))
            l.price = *f;
    } else if (column == ColCount) {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        if (ok)
            l.count = n;
    } else if (column == ColMemo) {
        l.memo = text;
    }
    // The cells are updated in place: the item being edited is the one that signalled.
    m_filling = true;
    twLines->item(row, ColPrice)->setText(Money::text2(l.price));
    twLines->item(row, ColCount)->setText(QString::number(l.count.value_or(0)));
    twLines->item(row, ColAmount)->setText(Money::text2(l.amount()));
    qint64 count = 0;
    for (const BillLine &x : m_bill->lines)
        count += x.count.value_or(0);
    lblLineTotal->setText(Money::text2(m_bill->linesTotal()));
    lblCountTotal->setText(QString::number(count));
    m_filling = false;
    linesChanged();
}

void TfmJMB_Mx::linesChanged()
{
    m_due = m_bill ? m_bill->linesTotal() : 0;
    m_filling = true;
    edtDue->setText(Money::text(m_due));
    if (m_entering) {
        m_receivable = m_due;
        edtTotal->setText(Money::text(m_due + m_prior));
        edtReduced->setText(Money::text(m_due));
        edtPaid->setText(Money::text(m_due));
        edtOwed->setText(Money::text(m_prior));
    }
    m_filling = false;
}

bool TfmJMB_Mx::headerTouched()
{
    if (m_filling)
        return false;
    if (m_bill && m_bill->isStored() && !m_entering) {
        if (!CanEdit) {
            ctx().prompter.MsgWarn(kNoEdit);
            return false;
        }
        // A stored bill is edited: only its header will be written again.
        m_entering = true;
        updateButtons();
    }
    return true;
}

void TfmJMB_Mx::rateChosen(int index)
{
    if (!headerTouched())
        return;
    m_rate = ChargeParts::rateHundredths(cbRate->itemText(index));
    const Money::Fen yskx = Money::applyRate(m_due, *m_rate);
    m_receivable = yskx;
    m_filling = true;
    edtReduced->setText(Money::text(yskx));
    edtPaid->setText(Money::text(yskx));
    edtOwed->setText(Money::text(yskx - yskx + m_prior));
    m_filling = false;
}

void TfmJMB_Mx::paidEdited()
{
    if (!headerTouched())
        return;
    std::optional<Money::Fen> paid = Money::parse(edtPaid->text());
    if (!paid && !edtPaid->text().trimmed().isEmpty()) {
        edtPaid->setText(QStringLiteral("0"));
        paid = 0;
    }
    if (!paid)
        return;
    const Money::Fen yh = Money::parse(edtReduced->text()).value_or(0);
    edtOwed->setText(Money::text(yh - *paid + m_prior));
}

void TfmJMB_Mx::reducedEdited()
{
    headerTouched(); // a typed reduction recomputes nothing
}

void TfmJMB_Mx::methodChosen(int index)
{
    if (!headerTouched())
        return;
    if (cbMethod->itemText(index) == Bill::kDeductAdvance && m_balance <= 0) {
        ctx().prompter.MsgWarn(kNoAdvance);
        cbMethod->setCurrentIndex(0);
    }
}

bool TfmJMB_Mx::pickDoctor()
{
    const std::optional<PickedRow> row = TfmYSinfo::pickDoctor(
        ctx(), this, QStringLiteral("Medical_sp-") + (m_doctorId > 0 ? QString::number(m_doctorId) : QString()));
    if (!row || row->id() < 0 || !headerTouched())
        return false;
    m_doctorId = row->id();
    edtDoctor->setText(row->value(QStringLiteral("Medical_Name")).toString());
    return true;
}

bool TfmJMB_Mx::storeBill(bool quiet)
{
    Bill b = *m_bill;
    b.doctorId = m_doctorId;
    b.receivable = m_receivable;
    b.rate = m_rate;
    b.reduced = Money::parse(edtReduced->text());
    b.paid = Money::parse(edtPaid->text());
    b.method = cbMethod->currentText();
    b.memo = edtMemo->text();
    b.date = deDate->nullableDate().isValid() ? deDate->nullableDate() : ctx().clock.today();
    try {
        BillStore(ctx().db, ctx().login, ctx().clock).save(b);
        m_balance = BillStore::advanceBalance(ctx().db, b.patientId);
        lblBalance->setText(Money::text(m_balance));
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message());
        return false;
    }
    m_bill = b;
    m_entering = false;
    showLines();
    updateButtons();
    if (!quiet)
        ctx().prompter.MsgWarn(kSaved);
    return true;
}

bool TfmJMB_Mx::save()
{
    if (edtPaid->text().trimmed().isEmpty()) {
        ctx().prompter.MsgWarn(kNoPaid);
        return false;
    }
    if (!m_bill || m_bill->lines.isEmpty()) {
        ctx().prompter.MsgWarn(kNoLines);
        return false;
    }
    if (!m_entering)
        return true;
    return storeBill(false);
}

std::unique_ptr<Report> TfmJMB_Mx::receipt()
{
    if (m_entering || !m_bill || !m_bill->isStored())
        return nullptr;
    // 欠款 here is what the patient owes in all after this bill.
    const Money::Fen owed = m_bill->reduced.value_or(0) - m_bill->paid.value_or(0) + m_prior;
    return ChargeParts::receipt(ctx(), Report::kItemisedReceipt, m_bill->number, owed);
}

void TfmJMB_Mx::print()
{
    try {
        if (auto r = receipt())
            r->preview(this);
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message());
    }
}

void TfmJMB_Mx::designReport()
{
    try {
        std::unique_ptr<Report> r = receipt();
        if (!r)
            r = ChargeParts::emptyReceipt(ctx(), Report::kItemisedReceipt);
        r->edit(this);
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message());
    }
}

void TfmJMB_Mx::updateButtons()
{
    sbPrint->setEnabled(!m_entering && m_bill && m_bill->isStored());
}

void TfmJMB_Mx::reject()
{
    if (m_entering && m_bill && !m_bill->lines.isEmpty()) {
        if (ctx().prompter.MsgAskOKCancel(kAskSaveOnClose) == PromptButton::Ok && !storeBill(true))
            return;
    }
    m_entering = false;
    TfmBase::reject();
}
