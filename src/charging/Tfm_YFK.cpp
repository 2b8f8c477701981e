/*
 * Keeps a patient's advance payments: it adds recharges and refunds, deletes movements and shows
 * them in grids and grouped statistics. An entry begins with beginEntry, which enables the boxes
 * of its kind, and nothing is written until storeEntry passes it to AdvanceAccount. m_entry says
 * which kind is open, and setEntry is what changes it. After a change readMovements reopens the
 * one record set behind the three grids and fetches the balance again. Leaving a tab with an open
 * entry asks whether to save it.
 */
#include "charging/Tfm_YFK.h"

#include "charging/Bills.h"
#include "charging/ChargeLookups.h"
#include "charging/ChargeParts.h"
#include "framework/AmountEdit.h"
#include "framework/GridView.h"
#include "framework/RecordSet.h"
#include "common/StoreGuard.h"
#include "framework/TfmDataEdit.h"
#include "framework/WindowLinks.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// readMovements binds the patient id. The grids name their Yfk_ columns themselves, so the query
// has to deliver them all.
const QString kSelect = QStringLiteral("SELECT * FROM Oral_Ysk WHERE Hz_ID=? ORDER BY ID");

// Used by both the recharge and the refund grid. Money in (Yfk_je) and money out (Yfk_zc) are
// separate columns with separate sums. The patient column is no table field but the lookup the
// constructor adds to qyYsk.
QList<GridColumn> movementColumns()
{
    return {GridColumn(QStringLiteral("患者"), QStringLiteral("患者")).footerLabel(QStringLiteral("合计栏")),
            GridColumn(QStringLiteral("Yfk_je"), QStringLiteral("患者预付")).fmt(QStringLiteral("0.00")).sum(),
            GridColumn(QStringLiteral("Yfk_fs"), QStringLiteral("预付方式")),
            GridColumn(QStringLiteral("Yfk_date"), QStringLiteral("预付日期")).fmt(QStringLiteral("yyyy-MM-dd HH:mm")),
            GridColumn(QStringLiteral("Yfk_ysdj"), QStringLiteral("单据号")),
            GridColumn(QStringLiteral("Yfk_zc"), QStringLiteral("支出")).fmt(QStringLiteral("0.00")).sum(),
            GridColumn(QStringLiteral("Yfk_Memo"), QStringLiteral("备注说明")).wide(220)};
}

// The balance is plain text in the footer of the memo column, so the columns have to be set again
// whenever it changes; readMovements does that.
QList<GridColumn> statsColumns(const QString &balance)
{
    return {GridColumn(QStringLiteral("患者"), QStringLiteral("患者"))
                .count(QStringLiteral("记录数:"))
                .groupCount(QStringLiteral("计数:")),
            GridColumn(QStringLiteral("Yfk_fs"), QStringLiteral("预付方式")),
            GridColumn(QStringLiteral("Yfk_je"), QStringLiteral("患者预付")).fmt(QStringLiteral("0.00")).sumAll(),
            GridColumn(QStringLiteral("Yfk_date"), QStringLiteral("预付日期")).fmt(QStringLiteral("yyyy-MM-dd HH:mm")),
            GridColumn(QStringLiteral("Yfk_ysdj"), QStringLiteral("单据号")),
            GridColumn(QStringLiteral("Yfk_zc"), QStringLiteral("支出")).fmt(QStringLiteral("0.00")).sumAll(),
            GridColumn(QStringLiteral("Yfk_Memo"), QStringLiteral("备注说明")).wide(220).footerLabel(balance)};
}

} // namespace

Tfm_YFK::Tfm_YFK(AppContext &ctx, QWidget *owner, qint64 patientId) : TfmBase(ctx, owner), m_patientId(patientId)
{
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("Tfm_YFK"));
    resize(880, 600);
    auto *main = new QVBoxLayout(this);

    band = new PatientBand(this, QStringLiteral("查找其他患者!"));
    main->addWidget(band);

    // Shared by the grids of all three tabs, so a single reopen refreshes them together, and
    // deleteMovement takes its current row from here.
    qyYsk = new RecordSet(ctx, this);
    qyYsk->setTable(QStringLiteral("Oral_Ysk"));
    // Finds the patient whose ID equals the movement's Hz_ID and offers hz_Name under the column
    // name the grids use.
    qyYsk->addLookupField(QStringLiteral("患者"), QStringLiteral("Hz_ID"), QStringLiteral("Oral_Patient"),
                          QStringLiteral("ID"), QStringLiteral("hz_Name"), QStringLiteral("患者"));

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    main->addWidget(pcMain, 1);
    // The accessible name is also the label of the form row, read back when the rows are added.
    auto line = [this](const QString &name, const QString &caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setAccessibleName(caption);
        return e;
    };
    // In a dialog, Enter in a text box can press an auto-default button; switched off here, so
    // that typing Enter does not add, store or delete a movement.
    auto button = [this](const QString &caption, const QString &name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };

    // --- 患者预付款 --------------------------------------------------------------
    auto *tab1 = new QWidget(pcMain);
    auto *l1 = new QVBoxLayout(tab1);
    auto *form1 = new QFormLayout;
    // A recharge or refund typed negative stands as typed.
    edtAmount = ChargeParts::amountField(this, QStringLiteral("edtAmount"), QStringLiteral("本次充值金额:"), false, 0,
                                         AmountRule::signedMoney());
    cbMethod = new QComboBox(tab1);
    cbMethod->setObjectName(QStringLiteral("cbMethod"));
    cbMethod->setAccessibleName(QStringLiteral("支付方式:"));
    // Cash must stay first: setEntry resets the box to index 0, while addRecharge selects the same
    // entry by its text.
    cbMethod->addItems({QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("银行卡"), QStringLiteral("转账"),
                        QStringLiteral("其他")});
    edtDocument = line(QStringLiteral("edtDocument"), QStringLiteral("原始单据号:"));
    edtMemo = line(QStringLiteral("edtMemo"), QStringLiteral("充值备注说明:"));
    for (QWidget *w : std::initializer_list<QWidget *>{edtAmount, cbMethod, edtDocument, edtMemo})
        form1->addRow(w->accessibleName(), w);
    auto *buttons1 = new QHBoxLayout;
    btnAdd = button(QStringLiteral("添加预付款"), QStringLiteral("btnAdd"));
    btnDelete = button(QStringLiteral("删除"), QStringLiteral("btnDelete"));
    btnCancel = button(QStringLiteral("取消"), QStringLiteral("btnCancel"));
    btnRecharge = button(QStringLiteral("确定充值"), QStringLiteral("btnRecharge"));
    for (QPushButton *b : {btnAdd, btnDelete, btnCancel, btnRecharge})
        buttons1->addWidget(b);
    buttons1->addStretch(1);
    l1->addLayout(form1);
    l1->addLayout(buttons1);
    l1->addWidget(new QLabel(QStringLiteral("预付款使用情况:"), tab1));
    grdMoves = new GridView(tab1);
    grdMoves->setObjectName(QStringLiteral("grdMoves"));
    grdMoves->setRecordSet(qyYsk);
    grdMoves->setColumns(movementColumns());
    grdMoves->setFooterVisible(true);
    l1->addWidget(grdMoves, 1);
    pcMain->addTab(tab1, QStringLiteral("患者预付款"));

    // --- 预付退款 ----------------------------------------------------------------
    auto *tab2 = new QWidget(pcMain);
    auto *l2 = new QVBoxLayout(tab2);
    auto *form2 = new QFormLayout;
    edtRefund = ChargeParts::amountField(this, QStringLiteral("edtRefund"), QStringLiteral("本次退款金额:"), false, 0,
                                         AmountRule::signedMoney());
    edtRefundMemo = line(QStringLiteral("edtRefundMemo"), QStringLiteral("退费备注说明:"));
    form2->addRow(edtRefund->accessibleName(), edtRefund);
    form2->addRow(edtRefundMemo->accessibleName(), edtRefundMemo);
    auto *buttons2 = new QHBoxLayout;
    btnAddRefund = button(QStringLiteral("添加退款"), QStringLiteral("btnAddRefund"));
    btnCancelRefund = button(QStringLiteral("取消"), QStringLiteral("btnCancelRefund"));
    btnRefund = button(QStringLiteral("确定退款"), QStringLiteral("btnRefund"));
    for (QPushButton *b : {btnAddRefund, btnCancelRefund, btnRefund})
        buttons2->addWidget(b);
    buttons2->addStretch(1);
    l2->addLayout(form2);
    l2->addLayout(buttons2);
    grdRefundMoves = new GridView(tab2);
    grdRefundMoves->setObjectName(QStringLiteral("grdRefundMoves"));
    grdRefundMoves->setRecordSet(qyYsk);
    grdRefundMoves->setColumns(movementColumns());
    grdRefundMoves->setFooterVisible(true);
    l2->addWidget(grdRefundMoves, 1);
    pcMain->addTab(tab2, QStringLiteral("预付退款"));

    // --- 预付款查询统计 ------------------------------------------------------------
    auto *tab3 = new QWidget(pcMain);
    auto *l3 = new QVBoxLayout(tab3);
    auto *buttons3 = new QHBoxLayout;
    btnByMethod = button(QStringLiteral("预付方式统计"), QStringLiteral("btnByMethod"));
    btnByDate = button(QStringLiteral("按预付日期"), QStringLiteral("btnByDate"));
    btnByDocument = button(QStringLiteral("按单据号"), QStringLiteral("btnByDocument"));
    for (QPushButton *b : {btnByMethod, btnByDate, btnByDocument})
        buttons3->addWidget(b);
    buttons3->addStretch(1);
    l3->addLayout(buttons3);
    grdStats = new GridView(tab3);
    grdStats->setObjectName(QStringLiteral("grdStats"));
    grdStats->setRecordSet(qyYsk);
    grdStats->setColumns(statsColumns(QString()));
    grdStats->setGroupFootersVisible(true);
    grdStats->setFooterVisible(true);
    l3->addWidget(grdStats, 1);
    pcMain->addTab(tab3, QStringLiteral("预付款查询统计"));

    connect(band->btnFind, &QToolButton::clicked, this, &Tfm_YFK::findPatient);
    connect(btnAdd, &QPushButton::clicked, this, &Tfm_YFK::addRecharge);
    connect(btnRecharge, &QPushButton::clicked, this, &Tfm_YFK::confirmRecharge);
    connect(btnDelete, &QPushButton::clicked, this, &Tfm_YFK::deleteMovement);
    connect(btnCancel, &QPushButton::clicked, this, &Tfm_YFK::cancelEntry);
    connect(btnAddRefund, &QPushButton::clicked, this, &Tfm_YFK::addRefund);
    connect(btnRefund, &QPushButton::clicked, this, &Tfm_YFK::confirmRefund);
    connect(btnCancelRefund, &QPushButton::clicked, this, &Tfm_YFK::cancelEntry);
    connect(btnByMethod, &QPushButton::clicked, this, [this] { groupStats(QStringLiteral("Yfk_fs")); });
    connect(btnByDate, &QPushButton::clicked, this, [this] { groupStats(QStringLiteral("Yfk_date")); });
    connect(btnByDocument, &QPushButton::clicked, this, [this] { groupStats(QStringLiteral("Yfk_ysdj")); });
    // Connected after the tabs are added, because adding the first one already emits this signal.
    // m_tab starts at 0, which matches the tab then shown.
    connect(pcMain, &QTabWidget::currentChanged, this, &Tfm_YFK::tabChanging);
    // Starts with the entry boxes of both kinds disabled and empty.
    setEntry(Entry::None);
}

Tfm_YFK::~Tfm_YFK() = default;

void Tfm_YFK::prepare()
{
    showPatient(m_patientId);
    pcMain->setCurrentIndex(0);
}

void Tfm_YFK::showPatient(qint64 patientId)
{
    // Must be set before readMovements, which binds it in the query.
    m_patientId = patientId;
    const ChargePatient p = ChargeLookups::patient(ctx().db, patientId);
    // This label also serves as the test for a chosen patient: confirm and tabChanging refuse to
    // store while it is empty.
    band->lblName->setText(p.name);
    band->lblMember->setText(p.member);
    band->lblBalance->clear();
    readMovements();
}

void Tfm_YFK::readMovements()
{
    qyYsk->setSql(kSelect, {m_patientId});
    qyYsk->open();
    if (!qyYsk->isEmpty()) {
        // The balance comes from BillStore, not from adding up the rows shown. It is asked for
        // only when there are movements.
        const QString balance = Money::text(BillStore::advanceBalance(ctx().db, m_patientId));
        band->lblBalance->setText(balance);
        grdStats->setColumns(statsColumns(balance));
    } else {
        // No movement: no balance to show.
        band->lblBalance->clear();
        grdStats->setColumns(statsColumns(QString()));
    }
}

void Tfm_YFK::findPatient()
{
    const std::optional<PickedRow> row = WindowLinks::get().pickPatient(ctx(), this, QStringLiteral("0-0-0"));
    // Without a usable choice the current patient and any open entry stay untouched.
    if (!row || row->id() <= 0)
        return;
    // An open entry is dropped before the patient changes. storeEntry uses m_patientId at the
    // moment of storing, so an amount typed for one patient would otherwise be booked to the next.
    cancelEntry();
    runGuarded(ctx().prompter, [&] { showPatient(row->id()); });
}

// Switches the entry state and the boxes together, so that only those of the open kind can be
// typed in. Going back to None also clears both forms, which is why a new entry starts empty.
void Tfm_YFK::setEntry(Entry e)
{
    m_entry = e;
    for (QWidget *w : std::initializer_list<QWidget *>{edtAmount, cbMethod, edtDocument, edtMemo})
        w->setEnabled(e == Entry::Recharge);
    for (QWidget *w : std::initializer_list<QWidget *>{edtRefund, edtRefundMemo})
        w->setEnabled(e == Entry::Refund);
    if (e == Entry::None) {
        edtAmount->clear();
        edtDocument->clear();
        edtMemo->clear();
        cbMethod->setCurrentIndex(0);
        edtRefund->clear();
        edtRefundMemo->clear();
    }
}

void Tfm_YFK::addRecharge()
{
    if (!beginEntry(Entry::Recharge))
        return;
    cbMethod->setCurrentText(QStringLiteral("现金"));
    // Works only after beginEntry has enabled the box, since a disabled widget cannot take the
    // focus.
    edtAmount->setFocus();
}

void Tfm_YFK::addRefund()
{
    if (!beginEntry(Entry::Refund))
        return;
    // A preset text the user may change; whatever the box holds on confirming is stored as the
    // memo.
    edtRefundMemo->setText(QStringLiteral("退款"));
    edtRefund->setFocus();
}

// Says nothing when an entry is already open, so a second press on an add button keeps what was
// typed. The right to add is checked here alone; confirm relies on m_entry having been set this
// way.
bool Tfm_YFK::beginEntry(Entry e)
{
    if (m_entry != Entry::None)
        return false;
    if (!CanAppend) {
        ctx().prompter.MsgWarn(TfmDataEdit::kNoAppend);
        return false;
    }
    setEntry(e);
    return true;
}

// Enough to undo an entry, because nothing reaches the database before storeEntry.
void Tfm_YFK::cancelEntry()
{
    setEntry(Entry::None);
}

// Stores the row being entered; false when it was refused (the user has been told).
bool Tfm_YFK::storeEntry(bool fromTab)
{
    const Entry e = m_entry;
    // Callers make sure an entry is open: with None this would pick the refund box.
    AmountEdit *box = e == Entry::Recharge ? edtAmount : edtRefund;
    const AmountRule::Reading r = box->reading();
    // Leaving the tab with an empty box gets its own message and ends the entry. A typed 0 does
    // have a value and goes on to the next check.
    if (fromTab && r.ok() && !r.value) {
        ctx().prompter.MsgWarn(kNoAmount);
        setEntry(Entry::None);
        return false;
    }
    // Nothing or 0 is no movement; other text the amount rule refuses is named.
    if (!r.ok() || !r.value || *r.value == 0) {
        // Readable but empty or zero input gets the general message, other input the box's own.
        // After a confirm button the entry stays open for correction; on a tab change it ends.
        // Only zero is refused, so -5.00 passes this check.
        ctx().prompter.MsgWarn(r.ok() ? kBadAmount : box->problem());
        if (fromTab)
            setEntry(Entry::None);
        return false;
    }
    const Money::Fen amount = *r.value;
    const bool stored = runGuarded(ctx().prompter, false, [&] {
        AdvanceAccount account(ctx().db, ctx().clock);
        if (e == Entry::Recharge) {
            account.recharge(m_patientId, amount, cbMethod->currentText(), edtDocument->text(), edtMemo->text());
        } else if (!account.refund(m_patientId, amount, edtRefundMemo->text())) {
            // AdvanceAccount turned the refund down as more than the balance. The entry ends and
            // the movements are read again, so the user sees the current figures.
            ctx().prompter.MsgWarn(kOverRefund);
            setEntry(Entry::None);
            readMovements();
            return false;
        }
        return true;
    });
    // Apart from the refused refund above, a failure does not clear the boxes, so the same entry
    // can be tried again.
    if (!stored)
        return false;
    setEntry(Entry::None);
    ctx().prompter.MsgWarn(kSaved);
    readMovements();
    return true;
}

void Tfm_YFK::confirmRecharge()
{
    confirm(Entry::Recharge);
}

void Tfm_YFK::confirmRefund()
{
    confirm(Entry::Refund);
}

// The patient is checked first. A confirm button pressed without its add button before it finds
// m_entry different and gets the amount message.
void Tfm_YFK::confirm(Entry e)
{
    if (band->lblName->text().isEmpty())
        ctx().prompter.MsgWarn(kNoPatient);
    else if (m_entry != e)
        ctx().prompter.MsgWarn(kBadAmount);
    else
        storeEntry(false);
}

void Tfm_YFK::deleteMovement()
{
    if (ctx().prompter.MsgAskOKCancel(kAskDelete) != PromptButton::Ok)
        return;
    // The checks follow the question, so a refusal can still come after OK. An open entry is
    // looked at before the right to delete, and with no current row nothing is removed.
    if (m_entry != Entry::None) {
        ctx().prompter.MsgWarn(kDeleteWhileEditing);
    } else if (!CanDelete) {
        ctx().prompter.MsgWarn(TfmDataEdit::kNoDelete);
    } else if (qyYsk->currentRow() >= 0) {
        runGuarded(ctx().prompter, [&] { AdvanceAccount(ctx().db, ctx().clock).remove(qyYsk->currentId()); });
    }
    // Runs after a refusal too, so the grids and the balance are up to date once the question was
    // answered with OK.
    readMovements();
}

// The signal arrives when the tab has already changed. With an entry open on tab 0 and a click on
// tab 1, index is 1 and m_tab still 0: the window returns to 0, asks, then moves to 1. m_switching
// keeps these two moves from calling this method again. The move goes ahead even when storing was
// refused.
void Tfm_YFK::tabChanging(int index)
{
    if (m_switching)
        return;
    if (m_entry != Entry::None) {
        // Ask on the tab the row was entered on, then go where the user asked.
        m_switching = true;
        pcMain->setCurrentIndex(m_tab);
        m_switching = false;
        if (ctx().prompter.MsgAskOKCancel(kAskSaveOnTab) == PromptButton::Ok) {
            if (band->lblName->text().isEmpty()) {
                ctx().prompter.MsgWarn(kNoPatient);
                setEntry(Entry::None);
            } else {
                storeEntry(true);
            }
        } else {
            setEntry(Entry::None);
        }
        m_switching = true;
        pcMain->setCurrentIndex(index);
        m_switching = false;
    }
    // Set last, because until here m_tab must name the tab being left.
    m_tab = index;
}

// The old grouping is removed first, so each statistics button replaces the grouping of the one
// before instead of adding to it.
void Tfm_YFK::groupStats(const QString &field)
{
    grdStats->ungroup();
    grdStats->groupBy(field);
    grdStats->expandAll();
}

// Closing this way, for instance with Esc, drops an open entry without asking, unlike a change of
// tab.
void Tfm_YFK::reject()
{
    setEntry(Entry::None);
    TfmBase::reject();
}
