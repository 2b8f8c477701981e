/*
 * Lists bills by date, patient, doctor and arrears, groups them for statistics beside a chart, and
 * corrects or deletes a single bill. A search from the boxes becomes a ChargeFilter; runFilter
 * turns it into a statement through ChargeQueries::bills and reopens ADOQueryMaster, whose signals
 * then refresh the bill's lines and the chart. A correction lives in m_edit from openEditPanel
 * until it is saved, cancelled or closed: showCorrection copies its amounts to the boxes and
 * takeTyped copies them back. The panel's handlers take an empty m_edit to mean that no correction
 * is open.
 */
#include "charging/TfmZCFind.h"

#include "charging/Bills.h"
#include "charging/ChargeParts.h"
#include "charging/ChargeQueryParts.h"
#include "charging/GroupSumChart.h"
#include "common/FloatingPanel.h"
#include "common/WindowRoutines.h"
#include "framework/AmountEdit.h"
#include "common/StoreGuard.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ChargeQueryParts;

namespace {

// An amount that is not set shows as an empty box, which keeps it apart from an amount of zero.
QString amountText(const std::optional<Money::Fen> &fen)
{
    return fen ? Money::text2(*fen) : QString();
}

} // namespace

TfmZCFind::TfmZCFind(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setObjectName(QStringLiteral("fmZCFind"));
    setWindowTitle(kTitle);
    resize(1280, 760);
    setHint(QStringLiteral("Oral_ChargeMain"));
    const QString money = QStringLiteral("0.00");
    setColumns({GridColumn(QStringLiteral("Charge_dh"), QStringLiteral("单号")).count(QStringLiteral("合计栏:")),
                GridColumn(QStringLiteral("Patient_Name"), QStringLiteral("患者姓名")),
                GridColumn(QStringLiteral("Charge_Yskx"), QStringLiteral("应收账款")).fmt(money).sum().groupSum(QStringLiteral("￥")),
                GridColumn(QStringLiteral("Charge_zk"), QStringLiteral("折扣")).fmt(money),
                GridColumn(QStringLiteral("Charge_YH"), QStringLiteral("优惠后金额")).fmt(money).sum().groupSum(QStringLiteral("￥")),
                GridColumn(QStringLiteral("Charge_Sskx"), QStringLiteral("实收账款")).fmt(money).sum().groupSum(QStringLiteral("￥")),
                GridColumn(QStringLiteral("Owed"), QStringLiteral("欠款")).fmt(money).sumAll(),
                GridColumn(QStringLiteral("Charge_Fkfs"), QStringLiteral("付款方式")),
                GridColumn(QStringLiteral("Doctor_Name"), QStringLiteral("经手医生")),
                GridColumn(QStringLiteral("YearMonth"), QStringLiteral("年月")),
                GridColumn(QStringLiteral("CREATEDATE"), QStringLiteral("日期")).fmt(QStringLiteral("yyyy-MM-dd")),
                GridColumn(QStringLiteral("Charge_Memo"), QStringLiteral("备注")).wide(160)});
    ADOQueryMaster->setFieldType(QStringLiteral("Owed"), ColumnType::Double);
    ADOQueryMaster->setFieldType(QStringLiteral("Patient_Name"), ColumnType::Text);
    ADOQueryMaster->setFieldType(QStringLiteral("Doctor_Name"), ColumnType::Text);
    // Worked out for each row from CREATEDATE and not selected by the query, so byMonth can group
    // the loaded rows by it without SQL of its own.
    ADOQueryMaster->addComputedField(
        QStringLiteral("YearMonth"), ColumnType::Text,
        [](const RecordSet &rs, int row) {
            return QVariant(ChargeQueries::yearMonth(rs.value(row, QStringLiteral("CREATEDATE")).toDateTime()));
        },
        QStringLiteral("年月"));
    nAdd->setVisible(false);
    nFind->setVisible(false);

    const QDate now = ctx.clock.today();
    tabs = Named(new QTabWidget(this), QStringLiteral("pcQuery"));
    auto *plain = new QWidget(tabs);
    auto *pr = new QHBoxLayout(plain);
    pr->setContentsMargins(6, 4, 6, 4);
    const SearchRow search = searchRow(plain, pr, PatientBoxes::InitialsFirst, 70); // the row fits a 1280 screen
    dtFrom = search.from;
    dtTo = search.to;
    edtDoctor = search.doctor;
    edtName = search.name;
    edtInitials = search.initials;
    cbInstant = search.instant;
    cbArrears = Named(new QCheckBox(QStringLiteral("只列出欠费记录"), plain), QStringLiteral("cbArrears"),
                      QStringLiteral("只列出欠费记录"));
    pr->addWidget(cbArrears);
    const DayButtons days = dayButtons(plain, pr);
    btnToday = days.today;
    btnYesterday = days.yesterday;
    btnAll = days.all;
    btnUngroup = button(plain, pr, "btnUngroup", QStringLiteral("清除分组"));
    pr->addStretch();
    tabs->addTab(plain, QStringLiteral("常规查询"));
    auto *stats = new QWidget(tabs);
    auto *sr = new QHBoxLayout(stats);
    sr->setContentsMargins(6, 4, 6, 4);
    btnByDate = button(stats, sr, "btnByDate", QStringLiteral("按收费日期"));
    btnByPatient = button(stats, sr, "btnByPatient", QStringLiteral("按患者"));
    btnByDoctor = button(stats, sr, "btnByDoctor", QStringLiteral("按经手医生"));
    btnByNumber = button(stats, sr, "btnByNumber", QStringLiteral("按单号"));
    btnByMonth = button(stats, sr, "btnByMonth", QStringLiteral("按月份统计"));
    btnByMonth->setToolTip(QStringLiteral("注意限制日期!"));
    dateRange(stats, sr, dtMonthFrom, dtMonthTo, "dtMonthFrom", "dtMonthTo");
    cbExpand = Named(new QCheckBox(QStringLiteral("展开/折叠"), stats), QStringLiteral("cbExpand"), QStringLiteral("展开/折叠"));
    cbExpand->setChecked(true);
    sr->addWidget(cbExpand);
    sr->addStretch();
    // Added second, so this tab has index 1. The tab handler in connectCommands and printTo both
    // test for that number; a tab put in front of it would need both changed.
    tabs->addTab(stats, QStringLiteral("高级统计"));
    // The dates must be set before m_opening is built below, since it reads dtFrom and dtTo.
    // Opened on 31 March, the range runs from 1 March to 31 March.
    for (QDateEdit *e : {dtFrom, dtMonthFrom})
        e->setDate(now.addDays(-30));
    for (QDateEdit *e : {dtTo, dtMonthTo})
        e->setDate(now);

    chart = new GroupSumChart(cxGridBrowse, QStringLiteral("Charge_Sskx"), QStringLiteral("实收账款"),
                              QStringLiteral("Doctor_Name"), this);
    Named(chart, QStringLiteral("chartAmounts"), QStringLiteral("实收账款"));
    chart->hide();

    // The lines of the current bill.
    pnlLines = new BillLinesView(ctx, this);
    qyLines = pnlLines->qyLines;
    gridLines = pnlLines->gridLines;

    auto *lay = static_cast<QVBoxLayout *>(layout());
    // indexOf looks only at the direct items of the layout and gives -1 for others, which
    // insertWidget takes as "append". The grid must therefore still be a direct item here for the
    // tabs to land above it.
    lay->insertWidget(lay->indexOf(cxGridBrowse), tabs);
    QHBoxLayout *row = gridRow();
    row->addWidget(chart, 2);
    // Item 0 of the row is taken to be the grid. With the chart showing, the width is shared 3 to
    // 2, about 600 to 400 of 1000 pixels; a hidden chart takes no room and leaves it all to the
    // grid.
    row->setStretch(0, 3);
    lay->insertWidget(lay->indexOf(pnlBottom), pnlLines);
    addMenuButton(QStringLiteral("编辑"));

    // Must run before connectCommands, which connects the panel's boxes and buttons and would
    // otherwise use pointers not yet set.
    buildEditPanel();

    // Kept as a member because the button that groups by date runs this same statement again
    // later.
    m_opening = ChargeQueries::bills(ctx.db.dialect(), ChargeFilter::days(dtFrom->date(), dtTo->date()));
    setListSql(m_opening.sql, m_opening.values);

    connectCommands();
}

void TfmZCFind::buildEditPanel()
{
    pnlEdit = new FloatingPanel(QStringLiteral("患者收款"), this);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto *form = new QFormLayout;
    auto field = [&](const char *name, const QString &caption, bool readOnly) {
        auto *e = Named(new QLineEdit(pnlEdit), QString::fromLatin1(name), caption);
        e->setReadOnly(readOnly);
        // A bill number (16 digits) is read whole.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000000")) + 12);
        form->addRow(caption, e);
        return e;
    };
    auto amount = [&](const char *name, const QString &caption, const AmountRule &rule) {
        AmountEdit *e = ChargeParts::amountField(pnlEdit, QString::fromLatin1(name), caption, false, 0, rule);
        form->addRow(caption, e);
        return e;
    };
    edtPatient = field("edtPatient", QStringLiteral("患者姓名"), true);
    edtDoctorName = field("edtDoctorName", QStringLiteral("经手医生"), true);
    edtNumber = field("edtNumber", QStringLiteral("单号"), true);
    edtReceivable = amount("edtReceivable", QStringLiteral("应收账款"), AmountRule::money());
    edtReduced = amount("edtReduced", QStringLiteral("优惠后金额"), AmountRule::money());
    edtPaid = amount("edtPaid", QStringLiteral("实收账款"), AmountRule::money());
    edtRate = amount("edtRate", QStringLiteral("折扣"), AmountRule::rate());
    edtMemo = field("edtMemo", QStringLiteral("备注"), false);
    edtOwed = field("edtOwed", QStringLiteral("欠款"), true);
    pnlEdit->body()->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = button(pnlEdit, buttons, "btnSave", QStringLiteral("保存"));
    btnCancel = button(pnlEdit, buttons, "btnCancel", QStringLiteral("取消编辑"));
    pnlEdit->body()->addLayout(buttons);
    pnlEdit->hide();
}

void TfmZCFind::connectCommands()
{
    // textEdited reports typing only, so boxes filled or cleared from code start no query.
    for (QLineEdit *e : {edtDoctor, edtInitials, edtName})
        connect(e, &QLineEdit::textEdited, this, [this, e] { textQuery(e); });
    connect(btnToday, &QPushButton::clicked, this, [this] { day(0); });
    connect(btnYesterday, &QPushButton::clicked, this, [this] { day(1); });
    connect(btnAll, &QPushButton::clicked, this, &TfmZCFind::showAllInRange);
    // The bills owing something among those the boxes ask for, the typed search included.
    connect(cbArrears, &QCheckBox::toggled, this, [this] {
        if (cbInstant->isChecked())
            runFilter(withTyped(searchBoxes(), rangeFilter()));
    });
    connect(btnUngroup, &QPushButton::clicked, this, [this] {
        cxGridBrowse->ungroup();
        chart->refresh();
    });
    // Goes back to the opening statement before grouping, so the statistics cover the range set
    // when the window was built, whatever was searched or typed since.
    connect(btnByDate, &QPushButton::clicked, this, [this] {
        reopenWith(m_opening.sql, m_opening.values, kFindError);
        groupOn(QStringLiteral("CREATEDATE"));
    });
    connect(btnByPatient, &QPushButton::clicked, this, [this] { groupOn(QStringLiteral("Patient_Name")); });
    connect(btnByDoctor, &QPushButton::clicked, this, [this] { groupOn(QStringLiteral("Doctor_Name")); });
    connect(btnByNumber, &QPushButton::clicked, this, [this] { groupOn(QStringLiteral("Charge_dh")); });
    connect(btnByMonth, &QPushButton::clicked, this, &TfmZCFind::byMonth);
    connect(cbExpand, &QCheckBox::toggled, cxGridBrowse, &GridView::setAllExpanded);
    // The chart belongs to the statistics tab alone. It is refreshed on the switch so that it
    // matches the rows and grouping the grid has by then.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        chart->setVisible(index == 1);
        chart->refresh();
    });
    // A reopened list and a move within it can both change the current bill, so both signals
    // reload the lines. The chart depends on the rows as a whole: it follows the reset and is
    // refreshed once more when reading has finished.
    connect(ADOQueryMaster, &RecordSet::reset, this, &TfmZCFind::loadLines);
    connect(ADOQueryMaster, &RecordSet::reset, chart, &GroupSumChart::refresh);
    connect(ADOQueryMaster, &RecordSet::readingFinished, chart, &GroupSumChart::refresh);
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, this, &TfmZCFind::loadLines);
    connect(edtRate, &QLineEdit::editingFinished, this, &TfmZCFind::rateEntered);
    // Leaving an amount box stores all three amounts and shows the debt that follows from them.
    // The test of m_edit comes first, because takeTyped writes through it.
    for (QLineEdit *e : {edtReceivable, edtReduced, edtPaid})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (m_edit && takeTyped())
                edtOwed->setText(Money::text2(m_edit->owed()));
        });
    connect(btnSave, &QPushButton::clicked, this, &TfmZCFind::saveEdit);
    connect(btnCancel, &QPushButton::clicked, this, &TfmZCFind::cancelEdit);
    // Closing the panel by its own button also drops the correction, so a late editingFinished
    // from one of its boxes finds nothing to change.
    connect(pnlEdit->closeButton(), &QToolButton::clicked, this, [this] { m_edit.reset(); });
}

void TfmZCFind::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmZCFind>(ctx, owner);
}

void TfmZCFind::prepare()
{
    TfmBaseChildBrowse::prepare();
    // The lines are loaded explicitly once the base class has prepared the list, so the lower grid
    // matches the current bill from the start.
    loadLines();
}

// The part of a search that does not depend on typed text: the two dates and the arrears box. Text
// searches, the arrears box and showAllInRange all start from it.
ChargeFilter TfmZCFind::rangeFilter() const
{
    ChargeFilter f = ChargeFilter::days(dtFrom->date(), dtTo->date());
    f.arrearsOnly = cbArrears->isChecked();
    return f;
}

bool TfmZCFind::runFilter(const ChargeFilter &f)
{
    const ChargeStatement s = ChargeQueries::bills(ctx().db.dialect(), f);
    const bool ok = reopenWith(s.sql, s.values, kFindError);
    // The reopened rows of a grouped grid are brought back in line with the expand box, which
    // otherwise acts only when it is toggled. After a failed query the grid is left alone.
    if (ok && cxGridBrowse->isGrouped())
        cxGridBrowse->setAllExpanded(cbExpand->isChecked());
    return ok;
}

ChargeQueryParts::SearchRow TfmZCFind::searchBoxes() const
{
    // The order must match the members of SearchRow. The three text boxes have the same type, so
    // swapping two of them would compile and search the wrong column.
    return {dtFrom, dtTo, edtDoctor, edtName, edtInitials, cbInstant};
}

void TfmZCFind::textQuery(QLineEdit *typed)
{
    // typedFilter may give no filter for what was typed; the grid then keeps its rows.
    if (const auto f = ChargeQueryParts::typedFilter(searchBoxes(), typed, rangeFilter()))
        runFilter(*f);
}

// Moves both date boxes to one day and queries it: on 1 May, day(1) gives 30 April as both start
// and end. The filter is built from the day alone rather than by rangeFilter, so a ticked arrears
// box does not narrow it.
void TfmZCFind::day(int daysBack)
{
    const QDate d = ctx().clock.today().addDays(-daysBack);
    ChargeQueryParts::setDay(dtFrom, dtTo, d);
    // The day's bills whatever the boxes say.
    runFilter(ChargeFilter::days(d, d));
}

// Uses the dates and the arrears box but leaves out the typed name, initials and doctor. It
// queries only while instant search is ticked.
void TfmZCFind::showAllInRange()
{
    if (cbInstant->isChecked())
        runFilter(rangeFilter());
}

void TfmZCFind::ShowAll()
{
    clearSearch();
    // An empty filter instead of rangeFilter, so neither the dates nor the arrears box limit the
    // list.
    runFilter(ChargeFilter{});
}

// Uses the date range on the statistics tab, not the one on the search tab. Grouping waits for a
// successful query, so a failed one leaves the grouping as it was.
void TfmZCFind::byMonth()
{
    if (runFilter(ChargeFilter::days(dtMonthFrom->date(), dtMonthTo->date())))
        groupOn(QStringLiteral("YearMonth"));
}

void TfmZCFind::groupOn(const QString &field)
{
    groupOnly(cxGridBrowse, cbExpand, field);
    chart->refresh();
}

void TfmZCFind::loadLines()
{
    pnlLines->showCurrentBill(*ADOQueryMaster);
}

void TfmZCFind::openEditPanel()
{
    if (!CanEdit) {
        ctx().prompter.MsgWarn(kNoEditRight);
        return;
    }
    const qint64 id = ADOQueryMaster->currentId();
    // A negative id means there is no current bill to correct, as in an empty list.
    if (id < 0)
        return;
    // The amounts, rate and memo are read from the database again instead of being taken from the
    // grid, whose row may be out of date. Only the patient, doctor and bill number shown for
    // reference come from the grid.
    if (!runGuarded(ctx().prompter, [&] { m_edit = ChargeQueries::readCorrection(ctx().db, id); }))
        return;
    if (!m_edit) {
        ctx().prompter.MsgWarn(kChangedElsewhere);
        reopenList();
        return;
    }
    edtPatient->setText(ADOQueryMaster->value(QStringLiteral("Patient_Name")).toString());
    edtDoctorName->setText(ADOQueryMaster->value(QStringLiteral("Doctor_Name")).toString());
    edtNumber->setText(ADOQueryMaster->value(QStringLiteral("Charge_dh")).toString());
    edtRate->setText(m_edit->rate ? Money::text2(*m_edit->rate) : QString());
    edtMemo->setText(m_edit->memo);
    showCorrection();
    pnlEdit->popUp();
    edtReceivable->setFocus();
}

// Needs an open correction. The rate and memo boxes are left out, so a rate just typed stays as it
// was entered while the amounts around it change.
void TfmZCFind::showCorrection()
{
    edtReceivable->setText(amountText(m_edit->receivable));
    edtReduced->setText(amountText(m_edit->reduced));
    edtPaid->setText(amountText(m_edit->paid));
    edtOwed->setText(Money::text2(m_edit->owed()));
}

// Needs an open correction, which callers test first. All three amounts are checked before the
// first is copied, so a refused entry leaves m_edit unchanged. The rate is not copied here; it
// reaches the correction through rateEntered.
bool TfmZCFind::takeTyped()
{
    if (!AmountEdit::checkAll(ctx().prompter, {edtReceivable, edtReduced, edtPaid}))
        return false;
    m_edit->receivable = edtReceivable->value();
    m_edit->reduced = edtReduced->value();
    m_edit->paid = edtPaid->value();
    m_edit->memo = edtMemo->text();
    return true;
}

void TfmZCFind::rateEntered()
{
    // editingFinished also fires when the box is merely left. Without the isModified test, tabbing
    // through the rate would recalculate and overwrite amounts entered by hand.
    if (!m_edit || !edtRate->isModified())
        return;
    // Cleared before the check, since a message box takes the focus and can fire editingFinished
    // again; the second call then stops at the test above.
    edtRate->setModified(false);
    if (!edtRate->check(ctx().prompter))
        return;
    const std::optional<qint64> rate = edtRate->value();
    // The typed amounts go into m_edit first, so that applyRate works from what is on screen and
    // showCorrection does not bring back older figures.
    if (!rate || !takeTyped())
        return;
    m_edit->applyRate(int(*rate));
    showCorrection();
}

bool TfmZCFind::saveEdit()
{
    if (!m_edit || !takeTyped())
        return false;
    // The id is copied because m_edit is emptied before the reloaded list is searched for the
    // bill.
    const qint64 id = m_edit->id;
    try {
        // False, a refusal and a database error all return with m_edit and the panel untouched, so
        // the user's entries remain for another try or a cancel.
        if (!ChargeQueries::saveCorrection(ctx().db, ctx().login, ctx().clock, *m_edit)) {
            ctx().prompter.MsgWarn(kChangedElsewhere);
            return false;
        }
    } catch (const BillRefused &e) {
        ctx().prompter.MsgWarn(e.message());
        return false;
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message());
        return false;
    }
    // Emptied before the panel is hidden: hiding a focused box can fire editingFinished, whose
    // handlers would otherwise check and store values once more. cancelEdit keeps the same order.
    m_edit.reset();
    pnlEdit->hide();
    reopenList();
    ADOQueryMaster->locate(QStringLiteral("ID"), id);
    return true;
}

void TfmZCFind::cancelEdit()
{
    m_edit.reset();
    pnlEdit->hide();
}

void TfmZCFind::deleteClicked()
{
    if (!CanDelete) {
        ctx().prompter.MsgWarn(kNoDeleteRight);
        return;
    }
    // A false result means that no bill was deleted, so the list is not reloaded and keeps its
    // current row.
    if (!deleteCurrentBill(ctx(), *ADOQueryMaster))
        return;
    reopenList();
}

void TfmZCFind::printTo(QPrinter *printer)
{
    GridPrinter gp(*cxGridBrowse, pageTexts());
    if (tabs->currentIndex() == 1)
        gp.setTrailingPage([this](QPainter &p, const QRectF &body) {
            // Refreshed just before painting, so the printed chart shows the grid's present
            // grouping. Its height is three quarters of the width unless the page is lower: a body
            // 700 wide and 1000 high gives 525, one 1000 wide and 600 high gives 600.
            chart->refresh();
            chart->paintOn(p, QRectF(body.topLeft(), QSizeF(body.width(), qMin(body.height(), body.width() * 0.75))));
        });
    gp.print(printer);
}
