#include "charging/Tfm_JmsfNew.h"

#include "charging/ChargeParts.h"
#include "framework/DateBox.h"
#include "framework/Report.h"
#include "maintenance/TfmYSinfo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kNoAppend = QStringLiteral("您无新增数据的权限。请与管理员联系!");
const QString kNoEdit = QStringLiteral("您无修改数据的权限。请与管理员联系!");

QLineEdit *amountField(QWidget *parent, const QString &name, const QString &caption, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(caption);
    e->setReadOnly(readOnly);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(70);
    return e;
}

QString shown(const std::optional<Money::Fen> &f)
{
    return f ? Money::text(*f) : QString();
}

} // namespace

Tfm_JmsfNew::Tfm_JmsfNew(AppContext &ctx, QWidget *owner, qint64 patientId) : TfmBase(ctx, owner), m_startPatient(patientId)
{
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("Tfm_JmsfNew"));
    resize(860, 600);
    auto *main = new QVBoxLayout(this);

    // --- patient band ------------------------------------------------------
    auto *band = new QHBoxLayout;
    auto value = [this](const QString &name, const QString &caption) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        l->setAccessibleName(caption);
        l->setMinimumWidth(90);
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
    lblArrow = new QLabel(QStringLiteral("←"), this);
    lblArrow->setObjectName(QStringLiteral("lblArrow"));
    lblArrow->setToolTip(QStringLiteral("请点击放大镜选择患者!"));
    lblArrow->setStyleSheet(QStringLiteral("color: red; font-size: 16pt; font-weight: bold"));
    lblArrow->setVisible(patientId == 0);
    band->addWidget(new QLabel(QStringLiteral("患者姓名:"), this));
    band->addWidget(lblName);
    band->addWidget(btnFind);
    band->addWidget(lblArrow);
    band->addSpacing(20);
    band->addWidget(new QLabel(QStringLiteral("会员等级:"), this));
    band->addWidget(lblMember);
    band->addSpacing(20);
    band->addWidget(new QLabel(QStringLiteral("预付款还剩:"), this));
    band->addWidget(lblBalance);
    band->addStretch(1);
    main->addLayout(band);

    // --- item panel (filled in prepare) -----------------------------------------
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbItems"));
    scroll->setWidgetResizable(true);
    auto *items = new QWidget(scroll);
    items->setObjectName(QStringLiteral("pnlItems"));
    new QGridLayout(items);
    scroll->setWidget(items);
    main->addWidget(scroll, 1);

    // --- amount band -----------------------------------------------------------
    auto *amounts = new QGridLayout;
    edtPrior = amountField(this, QStringLiteral("edtPrior"), QStringLiteral("以往欠费"), true);
    edtDue = amountField(this, QStringLiteral("edtDue"), QStringLiteral("本次应缴费用"), true);
    edtTotal = amountField(this, QStringLiteral("edtTotal"), QStringLiteral("共计应收"), true);
    edtReduced = amountField(this, QStringLiteral("edtReduced"), QStringLiteral("优惠后费用"), false);
    edtPaid = amountField(this, QStringLiteral("edtPaid"), QStringLiteral("实际交纳"), false);
    edtOwedNow = amountField(this, QStringLiteral("edtOwedNow"), QStringLiteral("本次欠费"), true);
    edtOwedTotal = amountField(this, QStringLiteral("edtOwedTotal"), QStringLiteral("共计欠费"), true);
    cbRate = new QComboBox(this);
    cbRate->setObjectName(QStringLiteral("cbRate"));
    cbRate->setAccessibleName(QStringLiteral("本次打折"));
    cbRate->addItems(ChargeParts::rates());
    int col = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{edtPrior, edtDue, edtTotal, edtReduced, edtPaid, edtOwedNow,
                                                       edtOwedTotal, cbRate}) {
        amounts->addWidget(new QLabel(w->accessibleName(), this), 0, col);
        amounts->addWidget(w, 1, col++);
    }
    main->addLayout(amounts);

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
    edtDoctor->setAccessibleName(QStringLiteral("经手医生："));
    edtDoctor->setReadOnly(true);
    btnDoctor = new QToolButton(this);
    btnDoctor->setObjectName(QStringLiteral("btnDoctor"));
    btnDoctor->setText(QStringLiteral("…"));
    deDate = new DateBox(this);
    deDate->setObjectName(QStringLiteral("deDate"));
    deDate->setAccessibleName(QStringLiteral("收费日期"));
    more->addWidget(new QLabel(QStringLiteral("备注"), this));
    more->addWidget(edtMemo, 1);
    more->addWidget(new QLabel(QStringLiteral("支付方式"), this));
    more->addWidget(cbMethod);
    more->addWidget(new QLabel(QStringLiteral("经手医生："), this));
    more->addWidget(edtDoctor);
    more->addWidget(btnDoctor);
    more->addWidget(new QLabel(QStringLiteral("收费日期"), this));
    more->addWidget(deDate);
    main->addLayout(more);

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
    sbPrint = button(QStringLiteral("打印"), QStringLiteral("sbPrint"));
    sbClose = button(QStringLiteral("关闭"), QStringLiteral("sbClose"));
    sbDesign = button(QStringLiteral("修改报表"), QStringLiteral("sbDesign"));
    main->addLayout(buttons);

    pnlPatient = new PatientPickPanel(ctx, this, QStringLiteral("患者姓名"), QStringLiteral("电话"));
    pnlPatient->setGeometry(12, 40, 420, 380);

    connect(btnFind, &QToolButton::clicked, this, &Tfm_JmsfNew::findClicked);
    connect(pnlPatient, &PatientPickPanel::chosen, this, &Tfm_JmsfNew::choosePatient);
    connect(cbRate, &QComboBox::activated, this, &Tfm_JmsfNew::rateChosen);
    connect(edtReduced, &QLineEdit::textEdited, this, &Tfm_JmsfNew::reducedEdited);
    connect(edtPaid, &QLineEdit::textEdited, this, &Tfm_JmsfNew::paidEdited);
    connect(cbMethod, &QComboBox::activated, this, &Tfm_JmsfNew::methodChosen);
    connect(edtMemo, &QLineEdit::textEdited, this, [this] {
        if (!headerTouched())
            edtMemo->setText(m_bill ? m_bill->memo : QString());
    });
    connect(deDate, &DateBox::dateEdited, this, [this] {
        if (!headerTouched() && m_bill)
            deDate->setNullableDate(m_bill->date);
    });
    connect(btnDoctor, &QToolButton::clicked, this, &Tfm_JmsfNew::pickDoctor);
    connect(sbSave, &QPushButton::clicked, this, &Tfm_JmsfNew::save);
    connect(sbPrint, &QPushButton::clicked, this, &Tfm_JmsfNew::print);
    connect(sbClose, &QPushButton::clicked, this, &QDialog::close);
    connect(sbDesign, &QPushButton::clicked, this, &Tfm_JmsfNew::designReport);
    updateButtons();
}

Tfm_JmsfNew::~Tfm_JmsfNew() = default;

void Tfm_JmsfNew::prepare()
{
    auto *grid = static_cast<QGridLayout *>(findChild<QWidget *>(QStringLiteral("pnlItems"))->layout());
    QSqlQuery q = ctx().db.query(QStringLiteral("SELECT ID, Charge_Name FROM Oral_ChargeItem ORDER BY ID"));
    int i = 0;
    while (q.next()) {
        auto *items = grid->parentWidget();
        auto *caption = new QLabel(q.value(1).toString(), items);
        auto *field = amountField(items, QStringLiteral("edtItem%1").arg(i + 1), q.value(1).toString(), false);
        field->setProperty("itemId", q.value(0).toLongLong());
        // Items 1, 3, 5 … on the left, 2, 4, 6 … on the right, each pair sharing a row.
        grid->addWidget(caption, i / 2, (i % 2) * 2);
        grid->addWidget(field, i / 2, (i % 2) * 2 + 1);
        connect(field, &QLineEdit::textChanged, this, &Tfm_JmsfNew::itemsChanged);
        itemFields << field;
        ++i;
    }
    grid->setRowStretch(i / 2 + 1, 1);
    const auto doctor = ChargeParts::firstDoctor(ctx());
    m_doctorId = doctor.first;
    edtDoctor->setText(doctor.second);
    deDate->setToday(ctx().clock.today());
    m_balance = 0;
    m_amounts.setPriorArrears(0);
    showAmounts();
    if (m_startPatient > 0)
        choosePatient(m_startPatient);
}

void Tfm_JmsfNew::findClicked()
{
    // The magnifier drops a bill being entered.
    if (m_mode == Mode::Entering) {
        m_bill.reset();
        m_mode = Mode::NoPatient;
        lblName->clear();
        lblMember->clear();
        m_amounts.setEntering(false);
        updateButtons();
    }
    pnlPatient->open();
}

void Tfm_JmsfNew::choosePatient(qint64 patientId)
{
    if (!CanAppend) {
        ctx().prompter.MsgWarn(kNoAppend);
        return;
    }
    try {
        const ChargeParts::PatientInfo p = ChargeParts::patient(ctx(), patientId);
        if (p.id == 0)
            return;
        m_balance = BillStore::advanceBalance(ctx().db, p.id);
        const Money::Fen prior = BillStore::arrears(ctx().db, p.id);
        lblName->setText(p.name);
        lblMember->setText(p.member);
        lblBalance->setText(Money::text(m_balance));
        BillStore store(ctx().db, ctx().login, ctx().clock);
        m_bill = store.start(p.id);
        m_mode = Mode::Entering;
        m_amounts = BillAmounts();
        m_amounts.setPriorArrears(prior);
        m_amounts.setEntering(true);
        m_filling = true;
        edtReduced->clear();
        edtPaid->clear();
        edtMemo->clear();
        cbMethod->setCurrentIndex(0);
        deDate->setNullableDate(m_bill->date);
        m_filling = false;
        // The amounts typed stay; they make the new bill's lines at once.
        itemsChanged();
        updateButtons();
    } catch (const DbError &) {
        // A patient that cannot be read is not chosen.
    }
}

void Tfm_JmsfNew::itemsChanged()
{
    if (m_filling)
        return;
    QList<BillAmounts::Item> items;
    for (QLineEdit *f : itemFields)
        items << BillAmounts::Item{f->property("itemId").toLongLong(), Money::parse(f->text()).value_or(0)};
    m_amounts.setEntering(m_mode == Mode::Entering);
    m_amounts.setItemAmounts(items);
    showAmounts();
}

bool Tfm_JmsfNew::headerTouched()
{
    if (m_filling)
        return false;
    if (m_mode == Mode::Saved) {
        if (!CanEdit) {
            ctx().prompter.MsgWarn(kNoEdit);
            return false;
        }
        m_mode = Mode::Editing;
        updateButtons();
    }
    return true;
}

void Tfm_JmsfNew::rateChosen(int index)
{
    if (!headerTouched()) {
        showAmounts();
        return;
    }
    m_amounts.chooseRate(ChargeParts::rateHundredths(cbRate->itemText(index)));
    showAmounts();
}

void Tfm_JmsfNew::reducedEdited()
{
    if (!headerTouched()) {
        showAmounts();
        return;
    }
    const QString t = edtReduced->text();
    if (t.trimmed().isEmpty()) {
        m_amounts.setReduced(std::nullopt);
    } else if (const auto f = Money::parse(t)) {
        m_amounts.setReduced(*f);
    } else {
        return; // not a number: the other fields stay as they were
    }
    // Only the dependent fields change while the user is typing here.
    const int pos = edtReduced->cursorPosition();
    const QString typed = edtReduced->text();
    showAmounts();
    // An emptied field counts as 0 without a "0" appearing under the cursor.
    edtReduced->setText(typed);
    edtReduced->setCursorPosition(pos);
}

void Tfm_JmsfNew::paidEdited()
{
    if (!headerTouched()) {
        showAmounts();
        return;
    }
    const QString t = edtPaid->text();
    std::optional<Money::Fen> f;
    if (!t.trimmed().isEmpty()) {
        f = Money::parse(t);
        if (!f)
            return;
    }
    m_amounts.setPaid(f);
    const int pos = edtPaid->cursorPosition();
    showAmounts();
    edtPaid->setText(t);
    edtPaid->setCursorPosition(pos);
}

void Tfm_JmsfNew::methodChosen(int index)
{
    if (!headerTouched()) {
        cbMethod->setCurrentText(m_bill ? m_bill->method : QString());
        return;
    }
    if (cbMethod->itemText(index) == Bill::kDeductAdvance && m_balance <= 0) {
        ctx().prompter.MsgWarn(kNoAdvance);
        cbMethod->setCurrentIndex(0);
    }
}

bool Tfm_JmsfNew::pickDoctor()
{
    const std::optional<PickedRow> row = TfmYSinfo::pickDoctor(
        ctx(), this, QStringLiteral("Medical_sp-") + (m_doctorId > 0 ? QString::number(m_doctorId) : QString()));
    if (!row || row->id() < 0)
        return false;
    if (!headerTouched())
        return false;
    m_doctorId = row->id();
    edtDoctor->setText(row->value(QStringLiteral("Medical_Name")).toString());
    return true;
}

void Tfm_JmsfNew::showAmounts()
{
    m_filling = true;
    edtPrior->setText(Money::text(m_amounts.prior()));
    edtDue->setText(Money::text(m_amounts.due()));
    edtTotal->setText(Money::text(m_amounts.totalReceivable()));
    edtReduced->setText(shown(m_amounts.reduced()));
    edtPaid->setText(shown(m_amounts.paid()));
    edtOwedNow->setText(Money::text(m_amounts.owedNow()));
    edtOwedTotal->setText(Money::text(m_amounts.owedTotal()));
    m_filling = false;
}

bool Tfm_JmsfNew::save()
{
    if (lblName->text().isEmpty() || !m_bill) {
        ctx().prompter.MsgWarn(kNoPatient);
        return false;
    }
    if (m_mode == Mode::Saved)
        return true;
    Bill b = *m_bill;
    b.doctorId = m_doctorId;
    b.receivable = m_amounts.receivable();
    b.rate = m_amounts.rate();
    b.reduced = m_amounts.reduced();
    b.paid = m_amounts.paid();
    b.method = cbMethod->currentText();
    b.memo = edtMemo->text();
    b.date = deDate->nullableDate().isValid() ? deDate->nullableDate() : ctx().clock.today();
    if (!b.isStored()) {
        b.lines.clear();
        for (const BillAmounts::Item &i : m_amounts.lines())
            b.lines << BillLine{i.itemId, i.amount, std::nullopt, {}};
        b.lineAudit = true;
    }
    try {
        BillStore store(ctx().db, ctx().login, ctx().clock);
        store.save(b);
        m_balance = BillStore::advanceBalance(ctx().db, b.patientId);
        lblBalance->setText(Money::text(m_balance));
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message());
        return false;
    }
    m_bill = b;
    m_mode = Mode::Saved;
    m_amounts.setEntering(false);
    updateButtons();
    ctx().prompter.MsgWarn(kSaved);
    return true;
}

std::unique_ptr<Report> Tfm_JmsfNew::receipt()
{
    if (!m_bill || !m_bill->isStored())
        return nullptr;
    const Money::Fen owed = m_bill->reduced.value_or(0) - m_bill->paid.value_or(0);
    return ChargeParts::receipt(ctx(), Report::kReceipt, m_bill->number, owed);
}

void Tfm_JmsfNew::print()
{
    try {
        if (auto r = receipt())
            r->preview(this);
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message());
    }
}

void Tfm_JmsfNew::designReport()
{
    try {
        std::unique_ptr<Report> r = receipt();
        if (!r)
            r = ChargeParts::emptyReceipt(ctx(), Report::kReceipt);
        r->edit(this);
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message());
    }
}

void Tfm_JmsfNew::updateButtons()
{
    const bool entering = m_mode == Mode::Entering || m_mode == Mode::Editing;
    const bool none = m_mode == Mode::NoPatient;
    sbSave->setEnabled(none || entering);
    sbPrint->setEnabled(none || !entering);
    sbClose->setEnabled(none || !entering);
}
