/*
 * Lists charge lines in a grid, narrows them by day, month, doctor or patient, and groups them for
 * totals with a chart beside the grid. The search handlers build a ChargeFilter and pass it to
 * runFilter, which turns it into SQL and reopens the list. The grouping buttons work on the rows
 * already loaded, except the one by date, which first goes back to the opening query. The chart is
 * refreshed when the rows, the grouping or the tab change. Base-class rights and printing hooks
 * are extended at the end.
 */
#include "charging/TfmSF_Find.h"

#include "catalogues/Doctors.h"
#include "charging/ChargeQueryParts.h"
#include "charging/GroupSumChart.h"
#include "common/WindowRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ChargeQueryParts;

// Builds both query tabs, the doctor list and the chart around the inherited grid, then sets the
// opening query. Signals are connected at the end so that setting initial values starts no query.
TfmSF_Find::TfmSF_Find(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setObjectName(QStringLiteral("fmSF_Find"));
    setWindowTitle(kTitle);
    resize(1280, 720);
    setHint(QStringLiteral("Oral_Charge"));
    setColumns({GridColumn(QStringLiteral("Patient_Name"), QStringLiteral("患者")).countAll(QStringLiteral("计数:")),
                GridColumn(QStringLiteral("Charge_dh"), QStringLiteral("单号")),
                GridColumn(QStringLiteral("CREATEDATE"), QStringLiteral("日期")).fmt(QStringLiteral("yyyy-MM-dd")),
                GridColumn(QStringLiteral("Item_Name"), QStringLiteral("明细项目")),
                GridColumn(QStringLiteral("Charge_Price"), QStringLiteral("单价")).fmt(QStringLiteral("0.00")),
                GridColumn(QStringLiteral("Charge_Count"), QStringLiteral("数量")).sumAll(),
                GridColumn(QStringLiteral("Charge_Unit"), QStringLiteral("单位")),
                GridColumn(QStringLiteral("Amount"), QStringLiteral("金额")).fmt(QStringLiteral("0.00")).sumAll(),
                GridColumn(QStringLiteral("Doctor_Name"), QStringLiteral("经手医生")),
                GridColumn(QStringLiteral("hz_Source"), QStringLiteral("患者来源")),
                GridColumn(QStringLiteral("YearMonth"), QStringLiteral("年月")),
                GridColumn(QStringLiteral("Charge_Memo"), QStringLiteral("备注说明")).wide(160)});
    ADOQueryMaster->setFieldType(QStringLiteral("Amount"), ColumnType::Double);
    ADOQueryMaster->setFieldType(QStringLiteral("Owed"), ColumnType::Double);
    ADOQueryMaster->setFieldType(QStringLiteral("Patient_Name"), ColumnType::Text);
    ADOQueryMaster->setFieldType(QStringLiteral("Item_Name"), ColumnType::Text);
    ADOQueryMaster->setFieldType(QStringLiteral("Doctor_Name"), ColumnType::Text);
    // Computed for each row from CREATEDATE and not selected by the query, so a list query must
    // keep delivering that field.
    ADOQueryMaster->addComputedField(
        QStringLiteral("YearMonth"), ColumnType::Text,
        [](const RecordSet &rs, int row) {
            return QVariant(ChargeQueries::yearMonth(rs.value(row, QStringLiteral("CREATEDATE")).toDateTime()));
        },
        QStringLiteral("年月"));
    // Only delete, printing and export are offered here.
    for (QAction *a : {nAdd, nEdit, nFind, nRefresh})
        a->setVisible(false);

    const QDate now = ctx.clock.today();
    tabs = Named(new QTabWidget(this), QStringLiteral("pcQuery"));
    // 常规查询
    auto *plain = new QWidget(tabs);
    auto *pr = new QHBoxLayout(plain);
    pr->setContentsMargins(6, 4, 6, 4);
    // The boxes are created by the shared helper and kept in members, because the query methods
    // read them directly.
    const SearchRow search = searchRow(plain, pr, PatientBoxes::NameFirst, 90);
    dtFrom = search.from;
    dtTo = search.to;
    edtDoctor = search.doctor;
    edtName = search.name;
    edtInitials = search.initials;
    cbInstant = search.instant;
    cbInstant->setToolTip(QStringLiteral("根据您录入的信息动态实时显示结果!"));
    const DayButtons days = dayButtons(plain, pr);
    btnToday = days.today;
    btnYesterday = days.yesterday;
    btnAll = days.all;
    pr->addStretch();
    tabs->addTab(plain, QStringLiteral("常规查询"));
    // 高级统计
    auto *stats = new QWidget(tabs);
    auto *sr = new QHBoxLayout(stats);
    sr->setContentsMargins(6, 4, 6, 4);
    btnByDate = button(stats, sr, "btnByDate", QStringLiteral("按收费日期"));
    btnByPatient = button(stats, sr, "btnByPatient", QStringLiteral("按患者"));
    btnByItem = button(stats, sr, "btnByItem", QStringLiteral("按收费项目"));
    btnByDoctor = button(stats, sr, "btnByDoctor", QStringLiteral("按经手医生"));
    btnBySource = button(stats, sr, "btnBySource", QStringLiteral("按患者来源"));
    btnByNumber = button(stats, sr, "btnByNumber", QStringLiteral("按单号"));
    cbExpand = Named(new QCheckBox(QStringLiteral("展开/折叠"), stats), QStringLiteral("cbExpand"), QStringLiteral("展开/折叠"));
    cbExpand->setChecked(true);
    sr->addWidget(cbExpand);
    cbStatRange = Named(new QCheckBox(QStringLiteral("日期区段限制[初诊时间]"), stats), QStringLiteral("cbStatRange"),
                        QStringLiteral("日期区段限制[初诊时间]"));
    sr->addWidget(cbStatRange);
    dateRange(stats, sr, dtStatFrom, dtStatTo, "dtStatFrom", "dtStatTo");
    sr->addStretch();
    tabs->addTab(stats, QStringLiteral("高级统计"));
    // Both tabs start on the same range: with today at 31 March, it runs from 1 March to 31 March.
    for (QDateEdit *e : {dtFrom, dtStatFrom})
        e->setDate(now.addDays(-30));
    for (QDateEdit *e : {dtTo, dtStatTo})
        e->setDate(now);

    // Left: the doctor quick list with its year and month.
    auto *quick = Named(new QGroupBox(QStringLiteral(" 快速查询 [ 医生 ]"), this), QStringLiteral("pnlQuick"));
    auto *ql = new QVBoxLayout(quick);
    auto *ym = new QHBoxLayout;
    cbYear = Named(new QComboBox(quick), QStringLiteral("cbYear"), QStringLiteral("年"));
    cbMonth = Named(new QComboBox(quick), QStringLiteral("cbMonth"), QStringLiteral("月"));
    for (int m = 1; m <= 12; ++m)
        cbMonth->addItem(QString::number(m));
    ym->addWidget(cbYear);
    ym->addWidget(new QLabel(QStringLiteral("年"), quick));
    ym->addWidget(cbMonth);
    ym->addWidget(new QLabel(QStringLiteral("月"), quick));
    ql->addLayout(ym);
    lbDoctors = Named(new QListWidget(quick), QStringLiteral("lbDoctors"), QStringLiteral("医生"));
    ql->addWidget(lbDoctors, 1);
    quick->setFixedWidth(170);

    // The chart takes its data from the grid, so it follows the grid's rows and grouping. It stays
    // hidden until tabChanged shows it on the statistics tab.
    chart = new GroupSumChart(cxGridBrowse, QStringLiteral("Amount"), QStringLiteral("金额"), QStringLiteral("Doctor_Name"), this);
    Named(chart, QStringLiteral("chartAmounts"), QStringLiteral("金额"));
    chart->hide();

    // The cast relies on the base window using a QVBoxLayout; another layout type there would make
    // it undefined behaviour. Inserting at the grid's own index puts the tabs directly above it.
    auto *lay = static_cast<QVBoxLayout *>(layout());
    lay->insertWidget(lay->indexOf(cxGridBrowse), tabs);
    QHBoxLayout *row = gridRow();
    row->insertWidget(0, quick);
    row->addWidget(chart, 2);
    // Index 1 is what stood first in the row before the quick list was inserted at 0. With stretch
    // 3 against the chart's 2, about 1110 free pixels split into 666 and 444 while the chart is
    // visible.
    row->setStretch(1, 3);
    addMenuButton(QStringLiteral("编辑"));

    // The window opens on the range its date boxes show.
    m_opening = ChargeQueries::lines(ctx.db.dialect(), ChargeFilter::days(dtFrom->date(), dtTo->date()));
    setListSql(m_opening.sql, m_opening.values);

    // Must follow the setDate and setChecked calls above, which would otherwise fire the handlers
    // while the window is still being built.
    connectCommands();
    // Matches the plain tab, which is the one shown first. tabChanged turns the footers on for
    // statistics.
    cxGridBrowse->setGroupFootersVisible(false);
}

// Connects the controls to the query, grouping and chart methods. Called once, from the
// constructor; a second call would run each handler twice.
void TfmSF_Find::connectCommands()
{
    // textEdited reports typing only, so text set by the code starts no search. The box is passed
    // along because textQuery needs to know which one was typed in.
    for (QLineEdit *e : {edtDoctor, edtName, edtInitials})
        connect(e, &QLineEdit::textEdited, this, [this, e] { textQuery(e); });
    // Changing a date queries at once only while cbInstant is ticked. The day buttons do not
    // depend on it.
    auto dateChanged = [this] {
        if (cbInstant->isChecked())
            dateQuery();
    };
    connect(dtFrom, &QDateEdit::dateChanged, this, dateChanged);
    connect(dtTo, &QDateEdit::dateChanged, this, dateChanged);
    connect(btnToday, &QPushButton::clicked, this, &TfmSF_Find::today);
    connect(btnYesterday, &QPushButton::clicked, this, &TfmSF_Find::yesterday);
    connect(btnAll, &QPushButton::clicked, this, &TfmSF_Find::showAllLines);
    // Drops the current filter and returns to the range the window opened with before grouping.
    // The date boxes are not read again, so later changes to them have no effect here.
    connect(btnByDate, &QPushButton::clicked, this, [this] {
        reopenWith(m_opening.sql, m_opening.values, kFindError);
        groupOn(QStringLiteral("CREATEDATE"));
    });
    // This button and the four below regroup the loaded rows without a new query, so the filter in
    // force still applies.
    connect(btnByPatient, &QPushButton::clicked, this, [this] { groupOn(QStringLiteral("Patient_Name")); });
    connect(btnByItem, &QPushButton::clicked, this, [this] { groupOn(QStringLiteral("Item_Name")); });
    connect(btnByDoctor, &QPushButton::clicked, this, [this] { groupOn(QStringLiteral("Doctor_Name")); });
    connect(btnBySource, &QPushButton::clicked, this, [this] { groupOn(QStringLiteral("hz_Source")); });
    connect(btnByNumber, &QPushButton::clicked, this, [this] { groupOn(QStringLiteral("Charge_dh")); });
    connect(cbExpand, &QCheckBox::toggled, cxGridBrowse, &GridView::setAllExpanded);
    // Ticking the box applies the range, but clearing it runs no query and leaves the rows as they
    // are.
    connect(cbStatRange, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            statRangeQuery();
    });
    auto statRangeChanged = [this] {
        if (cbStatRange->isChecked())
            statRangeQuery();
    };
    connect(dtStatFrom, &QDateEdit::dateChanged, this, statRangeChanged);
    connect(dtStatTo, &QDateEdit::dateChanged, this, statRangeChanged);
    connect(lbDoctors, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { doctorClicked(lbDoctors->row(item)); });
    connect(tabs, &QTabWidget::currentChanged, this, &TfmSF_Find::tabChanged);
    // Refreshed on reset and again when reading ends, so the sums also take in rows that arrive in
    // between.
    connect(ADOQueryMaster, &RecordSet::reset, chart, &GroupSumChart::refresh);
    connect(ADOQueryMaster, &RecordSet::readingFinished, chart, &GroupSumChart::refresh);
}

void TfmSF_Find::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmSF_Find>(ctx, owner);
}

// Fills the year, month and doctor choices after the base class has prepared itself. The current
// year and month are preselected, so a click on a doctor asks for this month at first.
void TfmSF_Find::prepare()
{
    TfmBaseChildBrowse::prepare();
    const QDate now = ctx().clock.today();
    cbYear->addItems(ChargeQueries::lineYears(ctx().db, now));
    cbYear->setCurrentText(QString::number(now.year()));
    // The combo index counts from 0, so March is index 2. doctorClicked adds the 1 back.
    cbMonth->setCurrentIndex(now.month() - 1);
    for (const Doctor &d : Doctors::all(ctx().db)) {
        // The id is shown in front of the name, as in "7_Name", but queries take it from the
        // item's data and never parse the text.
        auto *item = new QListWidgetItem(QString::number(d.id) + u'_' + d.name, lbDoctors);
        item->setData(Qt::UserRole, d.id);
    }
}

// The statistics tab was added second, hence index 1. tabChanged relies on the same number, so a
// change in tab order affects both.
bool TfmSF_Find::onStatistics() const { return tabs->currentIndex() == 1; }

// The common path for the search queries: builds the statement for the database's dialect, reopens
// the list and reports whether that worked.
bool TfmSF_Find::runFilter(const ChargeFilter &f)
{
    const ChargeStatement s = ChargeQueries::lines(ctx().db.dialect(), f);
    const bool ok = reopenWith(s.sql, s.values, kFindError);
    // A reopened list that is still grouped takes its expanded or collapsed state from the
    // checkbox again, so both keep agreeing.
    if (ok && cxGridBrowse->isGrouped())
        cxGridBrowse->setAllExpanded(cbExpand->isChecked());
    return ok;
}

// Searches while the user types. typedFilter may return no filter, and then the list stays as it
// is.
void TfmSF_Find::textQuery(QLineEdit *typed)
{
    if (const auto f = ChargeQueryParts::typedFilter({dtFrom, dtTo, edtDoctor, edtName, edtInitials, cbInstant}, typed,
                                                     ChargeFilter::days(dtFrom->date(), dtTo->date())))
        runFilter(*f);
}

void TfmSF_Find::dateQuery()
{
    runFilter(ChargeFilter::days(dtFrom->date(), dtTo->date()));
}

// Uses the same kind of day filter as dateQuery, but reads the date boxes of the statistics tab.
void TfmSF_Find::statRangeQuery()
{
    runFilter(ChargeFilter::days(dtStatFrom->date(), dtStatTo->date()));
}

void TfmSF_Find::today()
{
    ChargeQueryParts::setDay(dtFrom, dtTo, ctx().clock.today());
    // Queried explicitly, because the date boxes do so only with cbInstant ticked and emit nothing
    // when the day is already set.
    dateQuery();
}

void TfmSF_Find::yesterday()
{
    // addDays crosses month ends correctly: on 1 May it gives 30 April.
    ChargeQueryParts::setDay(dtFrom, dtTo, ctx().clock.today().addDays(-1));
    dateQuery();
}

void TfmSF_Find::showAllLines()
{
    clearSearch();
    // A default filter sets no day range, doctor or patient here, so the date boxes do not limit
    // the result.
    runFilter(ChargeFilter{});
}

// Shows one doctor's lines for the year and month above the list, together with any initials
// typed. The day range of the date boxes is not used.
void TfmSF_Find::doctorClicked(int row)
{
    // item() returns null for a row outside the list, such as -1, and then nothing is queried.
    QListWidgetItem *item = lbDoctors->item(row);
    if (!item)
        return;
    lbDoctors->setCurrentRow(row);
    ChargeFilter f;
    f.doctorId = item->data(Qt::UserRole).toLongLong();
    // Year 2024 with month index 1 asks for February 2024.
    f.range = ChargeFilter::month(cbYear->currentText().toInt(), cbMonth->currentIndex() + 1);
    f.patientInitials = edtInitials->text();
    runFilter(f);
}

// Grouping does not reload the record set, so its signals do not reach the chart and it has to be
// refreshed here.
void TfmSF_Find::groupOn(const QString &field)
{
    groupOnly(cxGridBrowse, cbExpand, field);
    chart->refresh();
}

// Leaving the statistics tab removes the grouping; entering it adds none until a button is
// pressed. Footers and chart are visible on that tab only.
void TfmSF_Find::tabChanged(int index)
{
    const bool stats = index == 1;
    if (!stats)
        cxGridBrowse->ungroup();
    cxGridBrowse->setGroupFootersVisible(stats);
    chart->setVisible(stats);
    chart->refresh();
}

void TfmSF_Find::deleteClicked()
{
    if (!CanDelete) {
        ctx().prompter.MsgWarn(kNoDelete);
        return;
    }
    // When no bill was deleted, the list stays untouched and no success message appears.
    if (!deleteCurrentBill(ctx(), *ADOQueryMaster))
        return;
    ctx().prompter.MsgWarn(kDeleted);
    // The grid shows bill lines, so one deleted bill can account for several rows. The list is
    // read again instead of removing just the current row.
    reopenList();
}

// Prints the grid and, on the statistics tab, the chart on a trailing page. The lambda is used
// while gp is alive, within this call.
void TfmSF_Find::printTo(QPrinter *printer)
{
    GridPrinter gp(*cxGridBrowse, pageTexts());
    // On the statistics tab the chart prints after the grid.
    if (onStatistics())
        gp.setTrailingPage([this](QPainter &p, const QRectF &body) {
            chart->refresh();
            // The chart takes the full width at a 4:3 shape unless the page is too low. A body 700
            // wide and 1000 high gives a height of 525; one 1000 wide and 600 high gives 600
            // instead of 750.
            chart->paintOn(p, QRectF(body.topLeft(), QSizeF(body.width(), qMin(body.height(), body.width() * 0.75))));
        });
    gp.print(printer);
}
