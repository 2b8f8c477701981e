/*
 * Counts appointments by patient, doctor or booking day and shows them as a grouped grid beside a
 * bar chart. The check boxes and dates are the state that currentStatement() turns into a query;
 * runQuery() rereads with it whenever one that matters changes. groupOn() changes only how the
 * loaded rows are grouped and remembers the field in m_groupField. updateChart() counts the rows
 * held by ADOQueryMaster by that field, so grid and chart rest on the same rows. byPatient() is
 * the one grouping command that also reads anew.
 */
#include "appointments/TfmYYTotal.h"

#include "appointments/AppointmentActions.h"
#include "common/WindowRoutines.h"
#include "framework/SumBarChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

// More bars than this are unreadable beside a grid; the rest are summed.
constexpr int kMaxBars = 15;

// A field other than the two tested gets the doctor caption, which fits countedField() answering
// "Doctor_Name" while nothing is grouped.
QString groupCaption(const QString &field)
{
    if (field == QStringLiteral("Patient_Name"))
        return QStringLiteral("按患者");
    if (field == QStringLiteral("CREATEDATE"))
        return QStringLiteral("按预约日期");
    return QStringLiteral("按接待医生");
}

} // namespace

TfmYYTotal::TfmYYTotal(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setObjectName(QStringLiteral("fmYYTotal"));
    setWindowTitle(kTitle);
    resize(1180, 680);
    setHint(QStringLiteral("Oral_Reservation"));
    AppointmentActions::addStatusField(*ADOQueryMaster);
    setColumns({GridColumn(QStringLiteral("Patient_Name"), QStringLiteral("患者姓名")).countAll(),
                GridColumn(QStringLiteral("Doctor_Name"), QStringLiteral("医生姓名")),
                GridColumn(QStringLiteral("CREATEDATE"), QStringLiteral("预约日期")).fmt(QStringLiteral("yyyy-MM-dd")),
                GridColumn(QStringLiteral("Reservation_Date"), QStringLiteral("预约时间")).fmt(QStringLiteral("yyyy-MM-dd HH:mm")),
                GridColumn(QStringLiteral("Reservation_Content"), QStringLiteral("内容")).wide(200),
                GridColumn(QStringLiteral("Reservation_Interval"), QStringLiteral("需要时间")),
                AppointmentActions::statusColumn()});
    for (QAction *a : {nAdd, nEdit, nDel, nFind, nAll, nRefresh})
        a->setVisible(false);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnlStats"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(8, 4, 8, 4);
    auto button = [&](const char *name, const QString &caption) {
        auto *b = Named(new QPushButton(caption, bar), QString::fromLatin1(name), caption);
        b->setAutoDefault(false);
        bl->addWidget(b);
        return b;
    };
    btnByPatient = button("btnByPatient", QStringLiteral("按患者统计"));
    btnByDoctor = button("btnByDoctor", QStringLiteral("按接待医生"));
    btnByDate = button("btnByDate", QStringLiteral("按预约日期"));
    bl->addSpacing(12);
    auto check = [&](const char *name, const QString &caption, bool on) {
        auto *c = Named(new QCheckBox(caption, bar), QString::fromLatin1(name), caption);
        // The tick is set before the toggled signals are connected further down, so building the
        // window starts no query.
        c->setChecked(on);
        bl->addWidget(c);
        return c;
    };
    cbExpand = check("cbExpand", QStringLiteral("展开/折叠"), true);
    cbHidePast = check("cbHidePast", QStringLiteral("不显示过期预约"), true);
    // Ticked at opening: the list starts limited to the last thirty days of bookings.
    cbDateRange = check("cbDateRange", QStringLiteral("日期区段限制"), true);
    // No-shows lie in the past: counting them ignores "不显示过期预约".
    cbNoShows = check("cbNoShows", QStringLiteral("只统计爽约"), false);
    auto dateEdit = [&](const char *name, const QString &caption, const QDate &d) {
        auto *e = Named(new QDateEdit(d, bar), QString::fromLatin1(name), caption);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        bl->addWidget(e);
        return e;
    };
    const QDate today = ctx.clock.today();
    // The opening range reaches 30 days back and ends today: on 31 March it starts on 1 March.
    dtFrom = dateEdit("dtFrom", QStringLiteral("开始日期"), today.addDays(-30));
    bl->addWidget(new QLabel(QStringLiteral("到"), bar));
    dtTo = dateEdit("dtTo", QStringLiteral("结束日期"), today);
    bl->addStretch();

    chartView = Named(new SumBarChart(SumBarChart::Values::Count, this), QStringLiteral("chartCounts"), QStringLiteral("预约数量"));
    chartView->setMinimumWidth(330);

    // Inserting at the grid's index puts the bar directly above it. The grid has to be a direct
    // item of this layout at that point, since indexOf() otherwise gives -1 and the bar would be
    // appended at the end.
    auto *lay = static_cast<QVBoxLayout *>(layout());
    lay->insertWidget(lay->indexOf(cxGridBrowse), bar);
    QHBoxLayout *row = gridRow();
    // Grid and chart share the width 3 to 2, so about 600 and 400 of 1000 pixels, as far as the
    // chart's minimum of 330 allows.
    row->setStretch(0, 3);
    row->addWidget(chartView, 2);
    addMenuButton(QStringLiteral("编辑"));

    // Must come after the boxes and date edits are made, because currentStatement() reads them.
    const ListStatement s = currentStatement();
    setListSql(s.sql, s.values);

    connect(btnByPatient, &QPushButton::clicked, this, &TfmYYTotal::byPatient);
    connect(btnByDoctor, &QPushButton::clicked, this, &TfmYYTotal::byDoctor);
    connect(btnByDate, &QPushButton::clicked, this, &TfmYYTotal::byBookingDate);
    // Expanding concerns the display alone, so this box goes straight to the grid and no rows are
    // read.
    connect(cbExpand, &QCheckBox::toggled, cxGridBrowse, &GridView::setAllExpanded);
    connect(cbHidePast, &QCheckBox::toggled, this, &TfmYYTotal::runQuery);
    connect(cbDateRange, &QCheckBox::toggled, this, &TfmYYTotal::runQuery);
    connect(cbNoShows, &QCheckBox::toggled, this, &TfmYYTotal::runQuery);
    // With the range box off the dates have no part in the statement, and changing them needs no
    // new reading.
    auto rangeChanged = [this] {
        if (cbDateRange->isChecked())
            runQuery();
    };
    connect(dtFrom, &QDateEdit::dateChanged, this, rangeChanged);
    connect(dtTo, &QDateEdit::dateChanged, this, rangeChanged);
    // Counting at the reset and once more when reading has finished lets the final bars include
    // rows that arrived in between.
    connect(ADOQueryMaster, &RecordSet::reset, this, &TfmYYTotal::updateChart);
    connect(ADOQueryMaster, &RecordSet::readingFinished, this, &TfmYYTotal::updateChart);
}

void TfmYYTotal::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmYYTotal>(ctx, owner);
}

ListStatement TfmYYTotal::currentStatement() const
{
    std::optional<QPair<QDate, QDate>> range;
    if (cbDateRange->isChecked())
        range = qMakePair(dtFrom->date(), dtTo->date());
    std::optional<QDateTime> after;
    const bool noShows = cbNoShows->isChecked();
    // No-shows win over the box for past appointments: with both ticked, no cut-off is passed.
    // Otherwise the cut-off is the present moment and not the start of the day, so it moves on
    // with each query.
    if (cbHidePast->isChecked() && !noShows)
        after = ctx().clock.now();
    return AppointmentBook::booked(range, after, noShows);
}

void TfmYYTotal::runQuery()
{
    const ListStatement s = currentStatement();
    reopenWith(s.sql, s.values, kFindError);
    // The rows have been replaced, so the groups are opened again and the counts taken anew;
    // m_groupField is left as it was.
    cxGridBrowse->expandAll();
    updateChart();
}

void TfmYYTotal::groupOn(const QString &field)
{
    // Set first because updateChart() at the end asks countedField() for it.
    m_groupField = field;
    // The old grouping is removed before the new one is set, so that the grid is grouped by one
    // field and matches the chart.
    cxGridBrowse->ungroup();
    cxGridBrowse->setExpandGroups(true);
    cxGridBrowse->groupBy(field);
    cxGridBrowse->expandAll();
    cxGridBrowse->view()->scrollToTop();
    if (!cbExpand->isChecked()) {
        // The groups have just been expanded, so the box is only brought into line; the blocker
        // keeps its toggled signal from expanding them a second time.
        const QSignalBlocker block(cbExpand);
        cbExpand->setChecked(true);
    }
    updateChart();
}

void TfmYYTotal::byPatient()
{
    // Every appointment ever made (or every no-show); the boxes say so.
    {
        // Unticking each box would otherwise fire runQuery() and read the list up to twice before
        // the statement below replaces it. The blockers end with this scope, so later clicks work
        // as usual.
        const QSignalBlocker b1(cbHidePast), b2(cbDateRange);
        cbHidePast->setChecked(false);
        cbDateRange->setChecked(false);
    }
    // The no-show box is still honoured, while the hidden-past and range boxes are now off and
    // agree with what is read.
    const ListStatement all = AppointmentBook::all(cbNoShows->isChecked());
    reopenWith(all.sql, all.values, kFindError);
    groupOn(QStringLiteral("Patient_Name"));
}

void TfmYYTotal::byDoctor()
{
    // Regroups the rows already loaded. After byPatient() these are still the unrestricted ones,
    // until a box changes or runQuery() is called.
    groupOn(QStringLiteral("Doctor_Name"));
}

void TfmYYTotal::byBookingDate()
{
    groupOn(QStringLiteral("CREATEDATE"));
}

void TfmYYTotal::updateChart()
{
    const QString field = countedField();
    const int f = ADOQueryMaster->fieldIndex(field);
    QStringList labels;
    // If the record set does not know the field, no labels are gathered and the chart is given no
    // bars.
    if (f >= 0) {
        const bool date = field == QStringLiteral("CREATEDATE");
        for (int r = 0; r < ADOQueryMaster->rowCount(); ++r) {
            const QVariant v = ADOQueryMaster->value(r, f);
            // Rows without a value are counted together under "(空)". Dates are cut to the day, so
            // bookings made at 09:00 and 15:30 on one day add up to a single bar of 2.
            labels << (v.isNull() ? QStringLiteral("(空)")
                                  : date ? v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd")) : v.toString());
        }
    }
    // counts() hands out this list, counted with the limit of 15. The chart gets a separate count
    // made with 0 as its limit, and showBars() applies its own limit of 14.
    m_counts = CountByLabel(labels, kMaxBars);
    QList<SumBarChart::Bar> bars;
    for (const auto &[label, count] : CountByLabel(labels, 0))
        bars << SumBarChart::Bar{label, count};
    // The title joins what is counted with the grouping: no-shows by patient give "爽约次数 (按患者)".
    chartView->showBars(QStringLiteral("%1 (%2)").arg(cbNoShows->isChecked() ? QStringLiteral("爽约次数") : QStringLiteral("预约数量"),
                                                      groupCaption(field)),
                        bars, kMaxBars - 1);
}
