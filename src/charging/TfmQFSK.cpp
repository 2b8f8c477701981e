/*
 * Takes a payment towards a patient's arrears on a panel laid out as a receipt, then saves it as a
 * bill and prints that same panel. prepare fills the window and choosePatient starts a new bill,
 * after which edits are accepted until save stores it. A later edit of a stored bill passes
 * through headerTouched, which reopens it if the user may edit. m_entering decides whether saving
 * or printing is possible, while m_filling marks changes made by the code itself so that they are
 * not taken for the user's.
 */
#include "charging/TfmQFSK.h"

#include "catalogues/Doctors.h"
#include "charging/ChargeLookups.h"
#include "charging/ChargeParts.h"
#include "common/AppIcon.h"
#include "common/TextRoutines.h"
#include "framework/AmountEdit.h"
#include "framework/DateBox.h"
#include "framework/TfmDataEdit.h"
#include "framework/WidgetPrinter.h"
#include "patients/PatientPickPanel.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Section and key under which saveTitlePosition stores the title's horizontal position and prepare
// reads it back.
const QString kSection = QStringLiteral("sjqf_title_wz");
const QString kKey = QStringLiteral("wz");
// Used by prepare when the stored position is absent or is not a whole number.
constexpr int kDefaultTitleX = 180;

} // namespace

// Builds the widgets and connects them, but reads no data. The patient id is only remembered here;
// prepare chooses the patient once the doctors, the title and the date are in place.
TfmQFSK::TfmQFSK(AppContext &ctx, QWidget *owner, qint64 patientId) : TFormNoarMal(ctx, owner), m_startPatient(patientId)
{
    // The rights are those of "收缴欠费"; the caption becomes the receipt's title once they are checked.
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("TfmQFSK"));
    // Stops the caption label from following the window title, because prepare turns that title
    // into the receipt's heading. showEvent sets the label itself.
    disconnect(this, &QWidget::windowTitleChanged, rlbCaption, nullptr);
    resize(760, 460);
    auto *outer = new QVBoxLayout(client());

    pnlReceipt = new QFrame(client());
    pnlReceipt->setObjectName(QStringLiteral("pnlReceipt"));
    pnlReceipt->setAutoFillBackground(true);
    pnlReceipt->setStyleSheet(QStringLiteral("QFrame#pnlReceipt { background: white; }"));
    auto *lay = new QVBoxLayout(pnlReceipt);

    // This panel has no layout, so its children stay where move() puts them. That lets the spin
    // box shift the title freely; a layout would put it back.
    pnlTitle = new QWidget(pnlReceipt);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setMinimumHeight(44);
    lblTitle = new QLabel(pnlTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold"));
    seTitlePos = new QSpinBox(pnlTitle);
    seTitlePos->setObjectName(QStringLiteral("seTitlePos"));
    seTitlePos->setAccessibleName(QStringLiteral("标题位置控制"));
    seTitlePos->setToolTip(QStringLiteral("标题位置控制"));
    seTitlePos->setRange(0, 2000);
    btnSaveSetting = new QToolButton(pnlTitle);
    btnSaveSetting->setObjectName(QStringLiteral("btnSaveSetting"));
    btnSaveSetting->setText(QStringLiteral("✔"));
    btnSaveSetting->setToolTip(QStringLiteral("保存设置"));
    btnSaveSetting->setAccessibleName(QStringLiteral("保存设置"));
    seTitlePos->move(560, 8);
    btnSaveSetting->move(650, 8);
    lay->addWidget(pnlTitle);

    auto *rows = new QGridLayout;
    auto field = [this](const QString &name, const QString &caption, bool readOnly) {
        auto *e = new QLineEdit(pnlReceipt);
        e->setObjectName(name);
        e->setAccessibleName(caption);
        e->setReadOnly(readOnly);
        return e;
    };
    auto label = [this](const QString &text) { return new QLabel(text, pnlReceipt); };
    edtName = field(QStringLiteral("edtName"), QStringLiteral("患者姓名:"), true);
    btnFind = new QToolButton(pnlReceipt);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setIcon(AppIcon::findIcon());
    btnFind->setToolTip(QStringLiteral("查找患者"));
    btnFind->setAccessibleName(QStringLiteral("查找患者"));
    edtNumber = field(QStringLiteral("edtNumber"), QStringLiteral("单号:"), true);
    deDate = new DateBox(pnlReceipt);
    deDate->setObjectName(QStringLiteral("deDate"));
    deDate->setAccessibleName(QStringLiteral("日期:"));
    auto *nameBox = new QHBoxLayout;
    nameBox->addWidget(edtName, 1);
    nameBox->addWidget(btnFind);
    rows->addWidget(label(QStringLiteral("患者姓名:")), 0, 0);
    rows->addLayout(nameBox, 0, 1);
    rows->addWidget(label(QStringLiteral("单号:")), 0, 2);
    rows->addWidget(edtNumber, 0, 3);
    rows->addWidget(label(QStringLiteral("日期:")), 0, 4);
    rows->addWidget(deDate, 0, 5);

    edtArrears = field(QStringLiteral("edtArrears"), QStringLiteral("共计欠费:"), true);
    edtPaid = ChargeParts::amountField(pnlReceipt, QStringLiteral("edtPaid"), QStringLiteral("实收:"), false, 0);
    edtOwed = field(QStringLiteral("edtOwed"), QStringLiteral("欠款:"), true);
    rows->addWidget(label(QStringLiteral("共计欠费:")), 1, 0);
    rows->addWidget(edtArrears, 1, 1);
    rows->addWidget(label(QStringLiteral("实收:")), 1, 2);
    rows->addWidget(edtPaid, 1, 3);
    rows->addWidget(label(QStringLiteral("欠款:")), 1, 4);
    rows->addWidget(edtOwed, 1, 5);

    edtCapital = field(QStringLiteral("edtCapital"), QStringLiteral("实收(大写):"), true);
    cbDoctor = new QComboBox(pnlReceipt);
    cbDoctor->setObjectName(QStringLiteral("cbDoctor"));
    cbDoctor->setAccessibleName(QStringLiteral("经手医生:"));
    cbMethod = new QComboBox(pnlReceipt);
    cbMethod->setObjectName(QStringLiteral("cbMethod"));
    cbMethod->setAccessibleName(QStringLiteral("支付方式:"));
    cbMethod->addItems(ChargeParts::paymentMethods());
    // No method is preselected. If none is chosen, currentText() is empty and save stores an empty
    // method.
    cbMethod->setCurrentIndex(-1);
    rows->addWidget(label(QStringLiteral("实收(大写):")), 2, 0);
    rows->addWidget(edtCapital, 2, 1);
    rows->addWidget(label(QStringLiteral("经手医生:")), 2, 2);
    rows->addWidget(cbDoctor, 2, 3);
    rows->addWidget(label(QStringLiteral("支付方式:")), 2, 4);
    rows->addWidget(cbMethod, 2, 5);
    edtMemo = field(QStringLiteral("edtMemo"), QStringLiteral("备注说明:"), false);
    rows->addWidget(label(QStringLiteral("备注说明:")), 3, 0);
    rows->addWidget(edtMemo, 3, 1, 1, 5);
    rows->setColumnStretch(1, 1);
    rows->setColumnStretch(3, 1);
    rows->setColumnStretch(5, 1);
    lay->addLayout(rows);
    lay->addStretch(1);
    outer->addWidget(pnlReceipt, 1);

    auto *buttons = new QHBoxLayout;
    sbSave = new QPushButton(QStringLiteral("保存"), client());
    sbSave->setObjectName(QStringLiteral("sbSave"));
    sbPrint = new QPushButton(QStringLiteral("打印"), client());
    sbPrint->setObjectName(QStringLiteral("sbPrint"));
    // Qt lets Enter press an auto-default button in a dialog, so this is turned off to keep Enter
    // in a field from saving or printing.
    for (QPushButton *b : {sbSave, sbPrint}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    outer->addLayout(buttons);

    pnlPatient = new PatientPickPanel(ctx, this, QStringLiteral("患者姓名"), QStringLiteral("电话"));

    pnlPatient->setCloseChooses(true);
    // Placed by coordinates and not added to a layout, so the picker lies over the receipt and
    // hiding it moves nothing else.
    pnlPatient->setGeometry(40, 90, 420, 340);

    connect(seTitlePos, &QSpinBox::valueChanged, this, [this](int x) { lblTitle->move(x, 4); });
    connect(btnSaveSetting, &QToolButton::clicked, this, &TfmQFSK::saveTitlePosition);
    connect(btnFind, &QToolButton::clicked, this, [this] { pnlPatient->open(); });
    connect(pnlPatient, &PatientPickPanel::chosen, this, &TfmQFSK::choosePatient);
    // textChanged also fires when the code sets the text, which keeps the derived fields in step.
    // This is why paidChanged has to look at m_filling.
    connect(edtPaid, &QLineEdit::textChanged, this, &TfmQFSK::paidChanged);
    // activated fires only when the user picks an entry, so the setCurrentIndex calls in
    // methodChosen and choosePatient do not come back here. textEdited does the same for the memo.
    connect(cbMethod, &QComboBox::activated, this, &TfmQFSK::methodChosen);
    connect(cbDoctor, &QComboBox::activated, this, [this] { headerTouched(); });
    connect(edtMemo, &QLineEdit::textEdited, this, [this] { headerTouched(); });
    connect(sbSave, &QPushButton::clicked, this, &TfmQFSK::save);
    connect(sbPrint, &QPushButton::clicked, this, &TfmQFSK::print);
    updateButtons();
}

TfmQFSK::~TfmQFSK() = default;

// Fills in what depends on the login, the settings and the database. The starting patient comes
// last because choosePatient overwrites the arrears and the date set here.
void TfmQFSK::prepare()
{
    const QString title = ctx().login.CurrentCompanyName + QStringLiteral("收费单据");
    setWindowTitle(title);
    lblTitle->setText(title);
    lblTitle->adjustSize();
    bool ok = false;
    // An empty setting fails toInt and gives 180. A number outside the spin box's range is
    // clamped, so 2500 becomes 2000.
    const int x = ctx().setting(kSection, kKey).trimmed().toInt(&ok);
    seTitlePos->setValue(ok ? x : kDefaultTitleX);
    // The spin box emits nothing when its value does not change, for example when 0 is stored and
    // it already stands at 0. The explicit move places the title in that case too.
    lblTitle->move(seTitlePos->value(), 4);
    for (const Doctor &d : Doctors::all(ctx().db))
        cbDoctor->addItem(d.name, d.id);
    cbDoctor->setCurrentIndex(-1);
    edtArrears->setText(QStringLiteral("0"));
    deDate->setToday(ctx().clock.today());
    if (m_startPatient > 0)
        choosePatient(m_startPatient);
}

void TfmQFSK::showEvent(QShowEvent *event)
{
    // The caption is set after the base handler has run, so this text is the one that stays.
    TFormNoarMal::showEvent(event);
    rlbCaption->setText(kTitle);
}

// Shows the patient's arrears and starts a new, unsaved bill for them. An id that yields no
// patient leaves the window as it was.
void TfmQFSK::choosePatient(qint64 patientId)
{
    try {
        const ChargePatient p = ChargeLookups::patient(ctx().db, patientId);
        if (p.id == 0)
            return;
        m_arrears = BillStore::arrears(ctx().db, p.id);
        edtArrears->setText(Money::text(m_arrears));
        pnlPatient->hide();
        // Checked only after the arrears are shown, so a user without the right to add can still
        // look them up but gets no new bill.
        if (!CanAppend) {
            ctx().prompter.MsgWarn(TfmDataEdit::kNoAppend);
            return;
        }
        m_bill = BillStore(ctx().db, ctx().login, ctx().clock).start(p.id);
        m_bill->lineAudit = false;
        m_entering = true;
        // Clearing edtPaid runs paidChanged. With m_filling set, that call skips the edit check
        // and only clears the derived fields.
        m_filling = true;
        edtName->setText(p.name);
        edtNumber->setText(m_bill->number);
        deDate->setNullableDate(m_bill->date);
        edtPaid->clear();
        edtOwed->clear();
        edtCapital->clear();
        edtMemo->clear();
        cbMethod->setCurrentIndex(-1);
        m_filling = false;
        updateButtons();
    } catch (const DbError &) {
        // A patient that cannot be read is not chosen.
    }
}

// Tells whether a change by the user counts as an edit. It is true while a bill is being entered;
// a stored bill is reopened first, or refused with a warning if CanEdit is missing. With no bill,
// or while the code fills fields, it is false.
bool TfmQFSK::headerTouched()
{
    if (m_filling)
        return false;
    if (!m_entering && m_bill && m_bill->isStored()) {
        if (!CanEdit) {
            ctx().prompter.MsgWarn(TfmDataEdit::kNoEdit);
            return false;
        }
        m_entering = true;
        updateButtons();
    }
    return m_entering;
}

// Derives the amount in Chinese characters and the remaining debt from the paid amount. When a
// stored bill may not be edited, the typed text is replaced by the saved amount.
void TfmQFSK::paidChanged()
{
    if (!m_filling && !headerTouched() && m_bill && m_bill->isStored()) {
        // setText calls this method again. m_filling makes that inner call skip the check, so it
        // recomputes the derived fields instead of warning a second time.
        m_filling = true;
        edtPaid->setText(m_bill->paid ? Money::text(*m_bill->paid) : QString());
        m_filling = false;
        return;
    }
    const std::optional<Money::Fen> paid = edtPaid->value();
    // Text that gives no amount, such as an empty field, blanks both derived fields so that no
    // figures from an earlier amount remain.
    if (!paid) {
        edtCapital->clear();
        edtOwed->clear();
        return;
    }
    edtCapital->setText(MoneyToChinese(Money::toDouble(*paid)));
    // Arrears of 500.00 and a payment of 200.00 show 300.00. Paying more than the arrears shows a
    // negative figure.
    edtOwed->setText(Money::text(m_arrears - *paid));
}

// Accepts a payment method only while a bill is entered or a stored one may be edited. Otherwise
// it warns and puts the bill's own method back.
void TfmQFSK::methodChosen(int index)
{
    if (!m_entering && !(m_bill && m_bill->isStored() && CanEdit)) {
        ctx().prompter.MsgWarn(kNotEditing);
        cbMethod->setCurrentIndex(m_bill ? cbMethod->findText(m_bill->method) : -1);
        return;
    }
    if (!headerTouched())
        return;
    // Paying from the advance follows the bill windows' rule: not without a balance.
    try {
        // m_bill is set here, since headerTouched returns true only with a bill being entered. The
        // balance is read afresh at each choice.
        ChargeParts::refuseEmptyAdvance(ctx(), cbMethod, index, BillStore::advanceBalance(ctx().db, m_bill->patientId));
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message());
        // The balance could not be read, so the choice falls back to the first method in the list.
        cbMethod->setCurrentIndex(0);
    }
}

// Stores the bill being entered and returns true only if that succeeded. After success the window
// leaves entry mode, which enables printing.
bool TfmQFSK::save()
{
    if (!m_entering || !m_bill)
        return false;
    if (!edtPaid->check(ctx().prompter))
        return false;
    // Works on a copy: if saving is refused or fails, m_bill and m_entering keep their state and
    // the user can correct the input and save again.
    Bill b = *m_bill;
    // A payment only: no amount due, so the arrears fall by exactly what was paid.
    b.reduced.reset();
    b.receivable.reset();
    b.paid = edtPaid->value();
    b.method = cbMethod->currentText();
    // 0 stands for no doctor chosen.
    b.doctorId = cbDoctor->currentIndex() >= 0 ? cbDoctor->currentData().toLongLong() : 0;
    b.memo = edtMemo->text();
    // An empty or invalid date box falls back to today's date.
    b.date = deDate->nullableDate().isValid() ? deDate->nullableDate() : ctx().clock.today();
    try {
        BillStore(ctx().db, ctx().login, ctx().clock).save(b);
    } catch (const BillRefused &e) {
        ctx().prompter.MsgWarn(e.message());
        return false;
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message());
        return false;
    }
    // From now on paidChanged and methodChosen restore their fields from this saved copy.
    m_bill = b;
    m_entering = false;
    m_filling = true;
    edtNumber->setText(b.number);
    m_filling = false;
    updateButtons();
    return true;
}

// Hands the receipt panel to a printer object owned by the caller. The controls that only serve
// the screen are left out of the printout.
std::unique_ptr<WidgetPrinter> TfmQFSK::printer()
{
    auto p = std::make_unique<WidgetPrinter>(ctx(), pnlReceipt);
    p->exclude(seTitlePos);
    p->exclude(btnSaveSetting);
    p->exclude(btnFind);
    p->setDocName(windowTitle());
    return p;
}

void TfmQFSK::print()
{
    if (!CanPrint) {
        ctx().prompter.MsgWarn(kNoPrint);
        return;
    }
    // The button is already disabled during entry, but print can also be called directly. Unsaved
    // figures are therefore refused here as well.
    if (m_entering)
        return;
    printer()->preview(this);
}

void TfmQFSK::saveTitlePosition()
{
    // Written as plain decimal text, the form prepare parses. The message appears only when the
    // setting was stored.
    if (ctx().setSetting(kSection, kKey, QString::number(seTitlePos->value())))
        ctx().prompter.MsgWarn(kSettingSaved);
}

// Saving and printing exclude each other. It must run after every change of m_entering, or the
// buttons show the wrong state.
void TfmQFSK::updateButtons()
{
    sbSave->setEnabled(m_entering);
    sbPrint->setEnabled(!m_entering);
}
