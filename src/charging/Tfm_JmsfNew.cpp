/*
 * Takes one charge bill as a single amount per charge item and stores it with the totals worked
 * out from them. Typed amounts go into m_amounts, which does the arithmetic, and showAmounts
 * writes its results back to the amount band. m_filling marks values the program writes itself, so
 * they are not taken for typing. m_mode decides which edits are accepted and which buttons work:
 * choosing a patient starts a bill, saving stores it, and a later change to its header reopens it
 * with its lines fixed. prepare must run before a patient is chosen, because it creates the item
 * fields.
 */
#include "charging/Tfm_JmsfNew.h"

#include "charging/ChargeLookups.h"
#include "charging/ChargeParts.h"
#include "framework/AmountEdit.h"
#include "framework/DateBox.h"
#include "framework/Report.h"
#include "framework/TfmDataEdit.h"
#include "patients/PatientPickPanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Keeps "no amount" apart from zero: an unset value gives an empty box, while 0 is written as a
// number.
QString shown(const std::optional<Money::Fen> &f)
{
    return f ? Money::text(*f) : QString();
}

} // namespace

Tfm_JmsfNew::Tfm_JmsfNew(AppContext &ctx, QWidget *owner, qint64 patientId)
    : BillWindow(ctx, owner, patientId, Report::kReceipt)
{
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("Tfm_JmsfNew"));
    resize(860, 600);
    auto *main = new QVBoxLayout(this);

    band = new PatientBand(this, QStringLiteral("查找患者"));
    lblArrow = new QLabel(QStringLiteral("←"), band);
    lblArrow->setObjectName(QStringLiteral("lblArrow"));
    lblArrow->setToolTip(QStringLiteral("请点击放大镜选择患者!"));
    lblArrow->setStyleSheet(QStringLiteral("color: red; font-size: 16pt; font-weight: bold"));
    band->addAfterFind(lblArrow);
    lblArrow->setVisible(patientId == 0);
    main->addWidget(band);

    // --- item panel (filled in prepare) -----------------------------------------
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbItems"));
    scroll->setWidgetResizable(true);
    auto *items = new QWidget(scroll);
    items->setObjectName(QStringLiteral("pnlItems"));
    // The parent argument installs the layout on the widget, so no pointer is kept; prepare finds
    // the widget by its object name and casts its layout back to a grid.
    new QGridLayout(items);
    scroll->setWidget(items);
    main->addWidget(scroll, 1);

    // --- amount band -----------------------------------------------------------
    using ChargeParts::amountField;
    edtPrior = amountField(this, QStringLiteral("edtPrior"), QStringLiteral("以往欠费"), true, 70);
    edtDue = amountField(this, QStringLiteral("edtDue"), QStringLiteral("本次应缴费用"), true, 70);
    edtTotal = amountField(this, QStringLiteral("edtTotal"), QStringLiteral("共计应收"), true, 70);
    edtReduced = amountField(this, QStringLiteral("edtReduced"), QStringLiteral("优惠后费用"), false, 70);
    edtPaid = amountField(this, QStringLiteral("edtPaid"), QStringLiteral("实际交纳"), false, 70);
    edtOwedNow = amountField(this, QStringLiteral("edtOwedNow"), QStringLiteral("本次欠费"), true, 70);
    edtOwedTotal = amountField(this, QStringLiteral("edtOwedTotal"), QStringLiteral("共计欠费"), true, 70);
    cbRate = ChargeParts::rateBox(this, QStringLiteral("本次打折"));
    main->addLayout(ChargeParts::captionedRow(
        this, {edtPrior, edtDue, edtTotal, edtReduced, edtPaid, edtOwedNow, edtOwedTotal, cbRate}));
    details = new BillDetailsRow(this);
    main->addWidget(details);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    sbSave = ChargeParts::addButton(buttons, this, QStringLiteral("保存"), QStringLiteral("sbSave"));
    sbPrint = ChargeParts::addButton(buttons, this, QStringLiteral("打印"), QStringLiteral("sbPrint"));
    sbClose = ChargeParts::addButton(buttons, this, QStringLiteral("关闭"), QStringLiteral("sbClose"));
    sbDesign = ChargeParts::addButton(buttons, this, QStringLiteral("修改报表"), QStringLiteral("sbDesign"));
    main->addLayout(buttons);

    pnlPatient = new PatientPickPanel(ctx, this, QStringLiteral("患者姓名"), QStringLiteral("电话"));

    pnlPatient->setCloseChooses(true);
    pnlPatient->setGeometry(12, 40, 420, 380);

    connect(band->btnFind, &QToolButton::clicked, this, &Tfm_JmsfNew::findClicked);
    connect(pnlPatient, &PatientPickPanel::chosen, this, &Tfm_JmsfNew::choosePatient);
    connect(cbRate, &QComboBox::activated, this, &Tfm_JmsfNew::rateChosen);
    // textEdited is not emitted by setText, so the values showAmounts writes do not come back as
    // typing. The item fields use textChanged instead and therefore rely on m_filling.
    connect(edtReduced, &QLineEdit::textEdited, this, &Tfm_JmsfNew::reducedEdited);
    connect(edtPaid, &QLineEdit::textEdited, this, &Tfm_JmsfNew::paidEdited);
    connect(details->cbMethod, &QComboBox::activated, this, &Tfm_JmsfNew::methodChosen);
    connect(details->edtMemo, &QLineEdit::textEdited, this, [this] {
        if (!headerTouched())
            details->edtMemo->setText(m_bill ? m_bill->memo : QString());
    });
    connect(details->deDate, &DateBox::dateEdited, this, [this] {
        if (!headerTouched() && m_bill)
            details->deDate->setNullableDate(m_bill->date);
    });
    connect(details->btnDoctor, &QToolButton::clicked, this, &BillWindow::pickDoctor);
    connect(sbSave, &QPushButton::clicked, this, &Tfm_JmsfNew::save);
    connect(sbPrint, &QPushButton::clicked, this, &BillWindow::print);
    connect(sbClose, &QPushButton::clicked, this, &QDialog::close);
    connect(sbDesign, &QPushButton::clicked, this, &BillWindow::designReport);
    updateButtons();
}

Tfm_JmsfNew::~Tfm_JmsfNew() = default;

void Tfm_JmsfNew::prepare()
{
    auto *items = findChild<QWidget *>(QStringLiteral("pnlItems"));
    auto *grid = static_cast<QGridLayout *>(items->layout());
    int i = 0;
    for (const ChargeItem &item : ChargeLookups::items(ctx().db)) {
        auto *caption = new QLabel(item.name, items);
        auto *field = ChargeParts::amountField(items, QStringLiteral("edtItem%1").arg(i + 1), item.name, false, 70);
        // itemsChanged reads this id back to tie each amount to its charge item.
        field->setProperty("itemId", item.id);
        // Items 1, 3, 5 … on the left, 2, 4, 6 … on the right, each pair sharing a row.
        grid->addWidget(caption, i / 2, (i % 2) * 2);
        // The third item has i = 2 and goes to row 1, columns 0 and 1; the fourth has i = 3 and
        // shares row 1 in columns 2 and 3.
        grid->addWidget(field, i / 2, (i % 2) * 2 + 1);
        connect(field, &QLineEdit::textChanged, this, &Tfm_JmsfNew::itemsChanged);
        itemFields << field;
        ++i;
    }
    // This row lies below the last one used and takes the spare height, so the fields stay packed
    // at the top. Five items fill rows 0 to 2 and row 3 stretches.
    grid->setRowStretch(i / 2 + 1, 1);
    details->prepare(ctx());
    m_balance = 0;
    m_amounts.setPriorArrears(0);
    showAmounts();
    // Comes last, because choosing a patient makes the bill's lines from the item fields created
    // above.
    if (m_startPatient > 0)
        choosePatient(m_startPatient);
}

// Only a bill in Entering is dropped; one that is Saved or Editing stays in m_bill while the panel
// is open.
void Tfm_JmsfNew::findClicked()
{
    // The magnifier drops a bill being entered.
    if (m_mode == Mode::Entering) {
        m_bill.reset();
        m_mode = Mode::NoPatient;
        // save tests this label too, so an empty name makes it refuse until a patient is chosen
        // again.
        band->lblName->clear();
        band->lblMember->clear();
        m_amounts.setEntering(false);
        updateButtons();
    }
    pnlPatient->open();
}

void Tfm_JmsfNew::choosePatient(qint64 patientId)
{
    if (!CanAppend) {
        ctx().prompter.MsgWarn(TfmDataEdit::kNoAppend);
        return;
    }
    try {
        const ChargePatient p = ChargeLookups::patient(ctx().db, patientId);
        if (p.id == 0)
            return;
        // Runs before the mode and amounts change, so a database error thrown here leaves both as
        // they were.
        const Money::Fen prior = startBill(p);
        m_mode = Mode::Entering;
        // A fresh object drops the reduced and paid amounts of the bill before. The arrears and
        // the entering flag have to be set on it again before itemsChanged calculates.
        m_amounts = BillAmounts();
        m_amounts.setPriorArrears(prior);
        m_amounts.setEntering(true);
        m_filling = true;
        edtReduced->clear();
        edtPaid->clear();
        m_filling = false;
        // The amounts typed stay; they make the new bill's lines at once.
        itemsChanged();
        updateButtons();
    } catch (const DbError &) {
        // A patient that cannot be read is not chosen.
    }
}

// Recalculates from all the item fields, not just the changed one, so the order of typing does not
// matter.
void Tfm_JmsfNew::itemsChanged()
{
    if (m_filling)
        return;
    if (m_bill && m_bill->isStored()) {
        // The item fields are the stored bill's lines: they stay as they were stored.
        m_filling = true;
        // Without m_filling each setText here would emit textChanged and enter this method again.
        // value(i) gives an empty text when there is no stored entry for a field.
        for (qsizetype i = 0; i < itemFields.size(); ++i)
            itemFields[i]->setText(m_storedItems.value(i));
        m_filling = false;
        linesFixed();
        return;
    }
    // A field the amount rule refuses adds nothing here; saving names it.
    QList<BillAmounts::Item> items;
    for (AmountEdit *f : itemFields)
        items << BillAmounts::Item{f->property("itemId").toLongLong(), f->value().value_or(0)};
    m_amounts.setEntering(m_mode == Mode::Entering);
    m_amounts.setItemAmounts(items);
    showAmounts();
}

// Gate for changes to the rate, amounts, method, memo and date. The first accepted change to a
// saved bill needs CanEdit and moves it to Editing; outside Saved no right is asked here. On false
// the caller must put its own control back.
bool Tfm_JmsfNew::headerTouched()
{
    if (m_filling)
        return false;
    if (m_mode == Mode::Saved) {
        if (!CanEdit) {
            ctx().prompter.MsgWarn(TfmDataEdit::kNoEdit);
            return false;
        }
        m_mode = Mode::Editing;
        updateButtons();
    }
    return true;
}

void Tfm_JmsfNew::rateChosen(int index)
{
    // An invalid field counts as 0 in itemsChanged, so a discount taken now would be based on a
    // total that lacks it.
    const bool numbers = std::all_of(itemFields.cbegin(), itemFields.cend(), [](AmountEdit *f) { return f->isValid(); });
    if (!numbers)
        ctx().prompter.MsgWarn(kNotReal);
    // headerTouched is not called when a field is invalid, so a saved bill does not switch to
    // Editing for a rate that is refused anyway.
    if (!numbers || !headerTouched()) {
        // The rate shown stays the one the amounts were taken with.
        const QSignalBlocker block(cbRate);
        cbRate->setCurrentText(ChargeParts::rateText(m_amounts.rate().value_or(100)));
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
    const AmountRule::Reading r = edtReduced->reading();
    if (!r.ok())
        return; // not an amount: the other fields stay as they were, saving names it
    m_amounts.setReduced(r.value);
    // Only the dependent fields change while the user is typing here.
    const int pos = edtReduced->cursorPosition();
    // showAmounts rewrites this box as a formatted amount, and setText moves the cursor to the
    // end. Text and position are kept here and put back afterwards.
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
    const AmountRule::Reading r = edtPaid->reading();
    // Refused text leaves the last accepted payment in m_amounts; save checks the box again before
    // storing.
    if (!r.ok())
        return;
    m_amounts.setPaid(r.value);
    const int pos = edtPaid->cursorPosition();
    showAmounts();
    edtPaid->setText(t);
    edtPaid->setCursorPosition(pos);
}

void Tfm_JmsfNew::methodChosen(int index)
{
    if (!headerTouched()) {
        details->cbMethod->setCurrentText(m_bill ? m_bill->method : QString());
        return;
    }
    details->checkMethod(ctx(), index, m_balance);
}

// Copies m_amounts to the band. It leaves m_filling false whatever it was before, so do not call
// it inside a block that still needs the flag set.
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
    if (band->lblName->text().isEmpty() || !m_bill) {
        ctx().prompter.MsgWarn(kNoPatient);
        return false;
    }
    // Nothing has changed since the last save, so this counts as success without storing again.
    if (m_mode == Mode::Saved)
        return true;
    // What every box shows is what is stored, or nothing is.
    if (!AmountEdit::checkAll(ctx().prompter, QList<AmountEdit *>(itemFields) << edtReduced << edtPaid))
        return false;
    // The amounts go into a copy, so a refused storeBill does not leave them in m_bill.
    Bill b = *m_bill;
    b.receivable = m_amounts.receivable();
    b.rate = m_amounts.rate();
    b.reduced = m_amounts.reduced();
    b.paid = m_amounts.paid();
    // Lines are made only for a bill's first save. A stored bill keeps its own, which matches
    // itemsChanged putting the item fields back.
    if (!b.isStored()) {
        b.lines.clear();
        for (const BillAmounts::Item &i : m_amounts.lines())
            b.lines << BillLine{i.itemId, i.amount, std::nullopt, {}};
        b.lineAudit = true;
    }
    if (!storeBill(b))
        return false;
    // The snapshot is matched to itemFields by position. It has to be taken before m_mode changes
    // below, since the test relies on Entering.
    if (m_mode == Mode::Entering) {
        m_storedItems.clear();
        for (AmountEdit *f : itemFields)
            m_storedItems << f->text();
    }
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
    // Uses the stored bill, not the amounts on screen. A reduced amount of 8000 fen with 5000 paid
    // leaves 3000 owed; a missing amount counts as 0, and paying more than due gives a negative
    // figure.
    const Money::Fen owed = m_bill->reduced.value_or(0) - m_bill->paid.value_or(0);
    return ChargeParts::receipt(ctx(), Report::kReceipt, m_bill->number, owed);
}

// During Entering and Editing only saving is possible, and in Saved only printing and closing.
// With no patient all three buttons work, and save then answers with its warning.
void Tfm_JmsfNew::updateButtons()
{
    const bool entering = m_mode == Mode::Entering || m_mode == Mode::Editing;
    const bool none = m_mode == Mode::NoPatient;
    sbSave->setEnabled(none || entering);
    sbPrint->setEnabled(none || !entering);
    sbClose->setEnabled(none || !entering);
}
