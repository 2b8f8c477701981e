/*
 * Enters an itemised bill: choosing a patient starts it, double clicks in the price list add
 * lines, and the totals of the lines flow into the amount boxes, where a rate or a payment can
 * change them. The lines live in m_bill and the table is a copy of them, row for row. m_entering
 * tells that there is something to store; storeEntered() clears it, and touching the header of a
 * stored bill sets it again. m_filling marks the stretches where the code itself writes into the
 * controls, so that its writes are not taken for typing.
 */
#include "charging/TfmJMB_Mx.h"

#include "charging/ChargeLookups.h"
#include "charging/ChargeParts.h"
#include "framework/AmountEdit.h"
#include "framework/GridView.h"
#include "framework/RecordSet.h"
#include "framework/Report.h"
#include "framework/TfmDataEdit.h"
#include "patients/PatientPickPanel.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order has to match the five header captions given to twLines, since the enumerators serve as
// column indexes.
enum LineColumn { ColItem, ColPrice, ColCount, ColAmount, ColMemo };

// A line's unit price and quantity: an amount, and 1 or more.
const AmountRule kPriceRule = AmountRule::money().required();
const AmountRule kCountRule = AmountRule::count(1).required();

} // namespace

TfmJMB_Mx::TfmJMB_Mx(AppContext &ctx, QWidget *owner, qint64 patientId)
    : BillWindow(ctx, owner, patientId, Report::kItemisedReceipt)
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
    grdItems->setFitToWidth(true); // a side panel: prices are read without scrolling
    grdItems->setColumns({GridColumn(QStringLiteral("Charge_Name"), QStringLiteral("明细项目")).count(),
                          GridColumn(QStringLiteral("Charge_Unit"), QStringLiteral("单位")),
                          GridColumn(QStringLiteral("Charge_Price"), QStringLiteral("单价")).fmt(QStringLiteral("0.00"))});
    grdItems->setFooterVisible(true);
    ll->addWidget(grdItems, 1);
    left->setMinimumWidth(300);
    main->addWidget(left);

    auto *right = new QVBoxLayout;
    main->addLayout(right, 1);

    band = new PatientBand(this, QStringLiteral("查找患者"));
    right->addWidget(band);

    // --- lines --------------------------------------------------------------------
    twLines = new QTableWidget(0, 5, this);
    twLines->setObjectName(QStringLiteral("twLines"));
    twLines->setAccessibleName(QStringLiteral("收费明细"));
    twLines->setHorizontalHeaderLabels({QStringLiteral("明细项目"), QStringLiteral("单价"), QStringLiteral("数量"),
                                        QStringLiteral("金额"), QStringLiteral("备注")});
    twLines->horizontalHeader()->setStretchLastSection(true);
    twLines->setColumnWidth(ColItem, 160);
    // Without this policy the table would not emit customContextMenuRequested, and the line menu
    // would never open.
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
    using ChargeParts::amountField;
    // The fourth argument is false for just edtReduced and edtPaid, the two boxes whose text is
    // read back when the bill is stored.
    edtPrior = amountField(this, QStringLiteral("edtPrior"), QStringLiteral("以往欠费"), true, 64);
    edtDue = amountField(this, QStringLiteral("edtDue"), QStringLiteral("本次应缴"), true, 64);
    edtTotal = amountField(this, QStringLiteral("edtTotal"), QStringLiteral("共计应收"), true, 64);
    edtReduced = amountField(this, QStringLiteral("edtReduced"), QStringLiteral("优惠后费用"), false, 64);
    edtPaid = amountField(this, QStringLiteral("edtPaid"), QStringLiteral("实际交纳"), false, 64);
    edtOwed = amountField(this, QStringLiteral("edtOwed"), QStringLiteral("欠费"), true, 64);
    cbRate = ChargeParts::rateBox(this, QStringLiteral("打折"));
    right->addLayout(ChargeParts::captionedRow(this, {edtPrior, edtDue, edtTotal, edtReduced, edtPaid, edtOwed, cbRate}));
    details = new BillDetailsRow(this);
    right->addWidget(details);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    sbSave = ChargeParts::addButton(buttons, this, QStringLiteral("保存"), QStringLiteral("sbSave"));
    sbDesign = ChargeParts::addButton(buttons, this, QStringLiteral("修改报表"), QStringLiteral("sbDesign"));
    sbPrint = ChargeParts::addButton(buttons, this, QStringLiteral("打印"), QStringLiteral("sbPrint"));
    sbClose = ChargeParts::addButton(buttons, this, QStringLiteral("关闭"), QStringLiteral("sbClose"));
    right->addLayout(buttons);

    pnlPatient = new PatientPickPanel(ctx, this, QStringLiteral("姓名"), QStringLiteral("手机"));

    pnlPatient->setCloseChooses(true);
    // The panel is added to no layout, so its place and size are set here by hand.
    pnlPatient->setGeometry(320, 40, 420, 380);

    connect(edtPy, &QLineEdit::textChanged, this, &TfmJMB_Mx::locateItem);
    connect(grdItems, &GridView::recordDoubleClicked, this, &TfmJMB_Mx::addLine);
    connect(band->btnFind, &QToolButton::clicked, this, [this] { pnlPatient->open(); });
    connect(pnlPatient, &PatientPickPanel::chosen, this, &TfmJMB_Mx::choosePatient);
    connect(twLines, &QTableWidget::cellChanged, this, &TfmJMB_Mx::lineEdited);
    // A scroll area reports the position in the coordinates of its viewport, so the viewport has
    // to do the mapping; the table's own mapping would be off by the headers.
    connect(twLines, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmLines->popup(twLines->viewport()->mapToGlobal(p)); });
    // Moving to the item column, which cannot be edited, ends an open cell edit and so hands its
    // text to lineEdited(). Nothing is written to the store.
    connect(nSaveLine, &QAction::triggered, this, [this] { twLines->setCurrentCell(twLines->currentRow(), ColItem); });
    connect(nDeleteLine, &QAction::triggered, this, &TfmJMB_Mx::deleteLine);
    // activated is emitted for a choice by the user, not for an index set by code, so filling the
    // box does not apply a rate.
    connect(cbRate, &QComboBox::activated, this, &TfmJMB_Mx::rateChosen);
    connect(edtPaid, &QLineEdit::editingFinished, this, &TfmJMB_Mx::paidEdited);
    connect(edtReduced, &QLineEdit::textEdited, this, &TfmJMB_Mx::reducedEdited);
    connect(details->cbMethod, &QComboBox::activated, this, &TfmJMB_Mx::methodChosen);
    connect(details->edtMemo, &QLineEdit::textEdited, this, [this] { headerTouched(); });
    connect(details->btnDoctor, &QToolButton::clicked, this, &BillWindow::pickDoctor);
    connect(sbSave, &QPushButton::clicked, this, &TfmJMB_Mx::save);
    connect(sbPrint, &QPushButton::clicked, this, &BillWindow::print);
    connect(sbDesign, &QPushButton::clicked, this, &BillWindow::designReport);
    connect(sbClose, &QPushButton::clicked, this, &QDialog::close);
}

TfmJMB_Mx::~TfmJMB_Mx() = default;

void TfmJMB_Mx::prepare()
{
    qyItems->open();
    // A bill line carries just the item's id, so the table takes its names from this map. It has
    // to be filled before a start patient is chosen below and lines can be added.
    for (int r = 0; r < qyItems->rowCount(); ++r)
        m_itemNames.insert(qyItems->value(r, QStringLiteral("ID")).toLongLong(),
                           qyItems->value(r, QStringLiteral("Charge_Name")).toString());
    details->prepare(ctx());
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
        const ChargePatient p = ChargeLookups::patient(ctx().db, patientId);
        // An id of 0 means no patient was found; the bill being entered stays untouched.
        if (p.id == 0)
            return;
        // A bill with lines that was not saved is stored before the next one starts.
        if (m_entering && m_bill && !m_bill->lines.isEmpty() && !storeEntered(true))
            return;
        // The right is checked after the pending bill was stored, so an edited header of an
        // earlier bill is still written for a user who may not start a new one.
        if (!CanAppend) {
            ctx().prompter.MsgWarn(TfmDataEdit::kNoAppend);
            return;
        }
        // startBill() puts the new bill into m_bill, which the next line already uses, and returns
        // what the patient owes from before.
        m_prior = startBill(p);
        m_bill->lineAudit = false;
        m_entering = true;
        m_rate.reset();
        m_receivable.reset();
        m_filling = true;
        edtPrior->setText(Money::text(m_prior));
        edtReduced->clear();
        edtPaid->clear();
        edtOwed->clear();
        m_filling = false;
        showLines();
        // This fills the amount boxes for a bill without lines: with 50 owed from before, due,
        // reduced and paid become 0, total and owed 50.
        linesChanged();
        updateButtons();
    } catch (const DbError &) {
        // A patient that cannot be read is not chosen.
    }
}

void TfmJMB_Mx::addLine(int itemRow)
{
    if (band->lblName->text().isEmpty()) {
        ctx().prompter.MsgWarn(kNoPatient);
        return;
    }
    if (linesFixed() || !m_entering || !m_bill || itemRow < 0)
        return;
    if (!CanAppend) {
        ctx().prompter.MsgWarn(TfmDataEdit::kNoAppend);
        return;
    }
    // The price is copied into the line, where it can be changed without touching the price list.
    // No search for the item is made among the lines, so a second double click adds a second line
    // instead of raising the count.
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
    // The table row serves directly as the index into m_bill->lines. That holds because
    // showLines() rebuilds the table after each line added or removed; currentRow() is -1 when no
    // cell is current.
    if (linesFixed() || !m_entering || !m_bill || row < 0 || row >= m_bill->lines.size())
        return;
    if (ctx().prompter.MsgAskOKCancel(kAskDeleteLine) != PromptButton::Ok)
        return;
    if (!CanDelete) {
        ctx().prompter.MsgWarn(TfmDataEdit::kNoDelete);
        return;
    }
    m_bill->lines.removeAt(row);
    showLines();
    linesChanged();
}

void TfmJMB_Mx::showLines()
{
    // Setting items makes the table emit cellChanged, which lineEdited() would otherwise take for
    // typing. The flag is no counter: it is false on return, so this method must not be called
    // from inside another filling stretch that still relies on it.
    m_filling = true;
    const QList<BillLine> lines = m_bill ? m_bill->lines : QList<BillLine>();
    twLines->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const BillLine &l = lines[r];
        auto set = [&](int c, const QString &text, bool editable) {
            auto *it = new QTableWidgetItem(text);
            // Item and amount are never editable, since one comes from the price list and the
            // other is computed; the remaining cells are locked as well once the bill is stored.
            if (!editable || !linesOpen())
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
    }
    showTotals();
    m_filling = false;
}

void TfmJMB_Mx::showTotals()
{
    qint64 count = 0;
    // A line without a quantity adds 0 to the count, so lines with 2, none and 3 show 5.
    for (const BillLine &l : m_bill ? m_bill->lines : QList<BillLine>())
        count += l.count.value_or(0);
    lblLineTotal->setText(Money::text2(m_bill ? m_bill->linesTotal() : 0));
    lblCountTotal->setText(QString::number(count));
}

bool TfmJMB_Mx::linesOpen() const
{
    // m_entering alone is not enough: it is also true while the header of a stored bill is being
    // edited, and the lines of such a bill stay closed.
    return m_entering && m_bill && !m_bill->isStored();
}

void TfmJMB_Mx::lineEdited(int row, int column)
{
    // The setText calls further down come back here through cellChanged; m_filling ends that
    // recursion at once.
    if (m_filling || !m_bill || row >= m_bill->lines.size())
        return;
    if (linesFixed() || !CanEdit) {
        // For a stored bill the old values return without a message; the warning is for a line
        // that is still open but may not be edited by this user.
        if (!m_bill->isStored())
            ctx().prompter.MsgWarn(TfmDataEdit::kNoEdit);
        // Shown again once the edited cell has finished signalling.
        QTimer::singleShot(0, this, &TfmJMB_Mx::showLines);
        return;
    }
    BillLine &l = m_bill->lines[row];
    const QString text = twLines->item(row, column)->text();
    if (column == ColPrice || column == ColCount) {
        // A value the rule refuses is named and the cell shows the line as it was.
        const AmountRule &rule = column == ColPrice ? kPriceRule : kCountRule;
        const AmountRule::Reading r = rule.read(text);
        if (!r.ok())
            ctx().prompter.MsgWarn(rule.message(twLines->horizontalHeaderItem(column)->text(), text, r));
        else if (column == ColPrice)
            l.price = *r.value;
        else
            l.count = int(*r.value);
    } else if (column == ColMemo) {
        l.memo = text;
    }
    // The cells are updated in place: the item being edited is the one that signalled.
    m_filling = true;
    twLines->item(row, ColPrice)->setText(Money::text2(l.price));
    twLines->item(row, ColCount)->setText(QString::number(l.count.value_or(0)));
    twLines->item(row, ColAmount)->setText(Money::text2(l.amount()));
    showTotals();
    m_filling = false;
    linesChanged();
}

void TfmJMB_Mx::linesChanged()
{
    // The header starts again from the full sum after a change to the lines. With lines of 300 and
    // 50 owed from before, due, reduced and paid show 300, total 350 and owed 50, replacing a
    // discount or payment shown until then. When nothing is being entered, just the due box is
    // refreshed.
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
    // Callers go on only after true. False means either that the code itself is filling the boxes
    // or that the user may not edit a stored bill.
    if (m_filling)
        return false;
    if (m_bill && m_bill->isStored() && !m_entering) {
        // The right is asked for at the first touch; after that m_entering is set and the block is
        // skipped. A new bill does not pass through here, as it is already being entered.
        if (!CanEdit) {
            ctx().prompter.MsgWarn(TfmDataEdit::kNoEdit);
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
    // The rate applies to this bill alone, not to earlier arrears. If it brings 200 down to 160,
    // reduced and paid both show 160 while owed keeps the prior amount.
    const Money::Fen yskx = Money::applyRate(m_due, *m_rate);
    m_receivable = yskx;
    m_filling = true;
    edtReduced->setText(Money::text(yskx));
    edtPaid->setText(Money::text(yskx));
    edtOwed->setText(Money::text(m_prior)); // the discounted amount is paid in full
    m_filling = false;
}

void TfmJMB_Mx::paidEdited()
{
    if (!headerTouched())
        return;
    // Text that is not an amount changes nothing here; saving names it.
    const std::optional<Money::Fen> paid = edtPaid->value();
    if (!paid)
        return;
    // With 160 reduced, 100 paid and 50 owed from before, owed becomes 160 - 100 + 50 = 110.
    // Paying 230 instead gives -20, and an empty reduced box counts as 0.
    const Money::Fen yh = edtReduced->value().value_or(0);
    edtOwed->setText(Money::text(yh - *paid + m_prior));
}

void TfmJMB_Mx::reducedEdited()
{
    headerTouched(); // a typed reduction recomputes nothing
}

void TfmJMB_Mx::methodChosen(int index)
{
    if (headerTouched())
        details->checkMethod(ctx(), index, m_balance);
}

bool TfmJMB_Mx::storeEntered(bool quiet)
{
    // What the boxes show is what is stored, or nothing is.
    if (!AmountEdit::checkAll(ctx().prompter, {edtReduced, edtPaid}))
        return false;
    // The caller must have made sure that m_bill exists. The box values go into a copy, and
    // m_entering falls only after storeBill() succeeds, so after a failure the entry is still open
    // for another try.
    Bill b = *m_bill;
    b.receivable = m_receivable;
    b.rate = m_rate;
    b.reduced = edtReduced->value();
    b.paid = edtPaid->value();
    if (!storeBill(b))
        return false;
    // The flag has to fall before the two calls below, because both read it: the lines are then
    // drawn locked and printing can be enabled.
    m_entering = false;
    showLines();
    updateButtons();
    // The saves made on changing the patient or closing the window pass quiet; the save button
    // shows the message.
    if (!quiet)
        ctx().prompter.MsgWarn(kSaved);
    return true;
}

bool TfmJMB_Mx::save()
{
    // An empty box is refused, whereas a typed 0 passes this test, so a bill on which nothing is
    // paid has to say so.
    if (edtPaid->text().trimmed().isEmpty()) {
        ctx().prompter.MsgWarn(kNoPaid);
        return false;
    }
    if (!m_bill || m_bill->lines.isEmpty()) {
        ctx().prompter.MsgWarn(kNoLines);
        return false;
    }
    // Nothing has changed since the last store, which counts as success and writes nothing.
    if (!m_entering)
        return true;
    return storeEntered(false);
}

std::unique_ptr<Report> TfmJMB_Mx::receipt()
{
    // A bill with unsaved changes gets no receipt, because the report is asked for by bill number
    // while the changes are still just in the boxes.
    if (m_entering || !m_bill || !m_bill->isStored())
        return nullptr;
    // 欠款 here is what the patient owes in all after this bill.
    const Money::Fen owed = m_bill->reduced.value_or(0) - m_bill->paid.value_or(0) + m_prior;
    return ChargeParts::receipt(ctx(), Report::kItemisedReceipt, m_bill->number, owed);
}

void TfmJMB_Mx::updateButtons()
{
    // The condition is the one receipt() tests, so the button is enabled exactly when that method
    // goes on to build a report. It has to be evaluated again after a change of m_entering while
    // the window stays open.
    sbPrint->setEnabled(!m_entering && m_bill && m_bill->isStored());
}

void TfmJMB_Mx::reject()
{
    // Esc and closing the window arrive here in a QDialog. OK stores the bill, and a failed store
    // keeps the window open; any other answer drops the entry and closes. A bill without lines
    // closes without a question.
    if (m_entering && m_bill && !m_bill->lines.isEmpty()) {
        if (ctx().prompter.MsgAskOKCancel(kAskSaveOnClose) == PromptButton::Ok && !storeEntered(true))
            return;
    }
    // With the flag down, a further call to reject() does not ask again.
    m_entering = false;
    TfmBase::reject();
}
