/*
 * Searches the processing orders and totals their profit. The search boxes, date ranges and side
 * lists end in runStatement, which reopens the list with a statement from ProcessOrders. On the
 * statistics page groupOn groups those rows, and updateChart sums the same rows by the grouped
 * field. The grid's grouping, m_groupField and cbExpand must agree with each other, so the methods
 * that change one also set the others. Leaving the statistics page drops the grouping and hides
 * the chart.
 */
#include "denture/TfmYCJG_FIND.h"

#include "catalogues/Doctors.h"
#include "common/StoreGuard.h"
#include "common/WindowRoutines.h"
#include "denture/ProcessPanels.h"
#include "denture/TfmYCJGGL_Edit.h"
#include "framework/SumBarChart.h"
#include "patients/PatientPickPanel.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

// More bars than this are unreadable beside a grid; the smallest are summed.
constexpr int kMaxBars = SumBarChart::kMaxBars;

// The caption is kept as UTF-8 bytes and has to be decoded with fromUtf8; field is what the grid
// groups on.
struct GroupButton {
    const char *name;
    const char *caption;
    QString field;
};

// One list feeds both the buttons of the statistics page and the chart's caption, so a grouping
// added here appears in both. A further date field must also be named in updateChart, which
// formats dates by day.
QList<GroupButton> groupButtonList()
{
    using namespace ProcessOrders;
    return {{"btnByDate", "按送加工日期", QStringLiteral("Process_Date")},
            {"btnByFinish", "按完工日期", QStringLiteral("Process_FinishDate")},
            {"btnByPatient", "按患者", kPatientName},
            {"btnByUnit", "按加工单位", kUnitName},
            {"btnByObject", "按加工内容", kObjectName},
            {"btnByColor", "按加工色号", kColorName},
            {"btnByDoctor", "按医生统计", kDoctorName},
            {"btnByTakeMan", "按取件医生", kTakeManName}};
}

QDateEdit *dateEdit(QWidget *parent, const char *name, const QString &caption, const QDate &d)
{
    auto *e = Named(new QDateEdit(d, parent), QString::fromLatin1(name), caption);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return e;
}

// The accessible name loses the mnemonic sign and outer spaces: "查询 &A" is announced as "查询 A".
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = Named(new QPushButton(caption, parent), QString::fromLatin1(name), QString(caption).remove(u'&').trimmed());
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the base browser first, then places the pages above the grid and the chart and side panel
// beside it. Signals that reach across these parts are connected at the end, once all of them
// exist.
TfmYCJG_FIND::TfmYCJG_FIND(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    using namespace ProcessOrders;
    setObjectName(QStringLiteral("fmYCJG_FIND"));
    setWindowTitle(kTitle);
    resize(1260, 720);
    setHint(kTable);
    // A double-click shows the order; it is changed only through its own window.
    setRecordEditor<TfmYCJGGL_Edit>(QStringLiteral("目前还没有记录,请先添加记录!"));
    // The day is passed as a function so that the calculated fields can ask for it anew.
    declareFields(*ADOQueryMaster, [this] { return this->ctx().clock.today(); });
    const Statement start = all();
    setListSql(start.sql, start.values);
    setColumns(columns({kPatientName, kUnitName, kDoctorName, kObjectName, kColorName, kTakeManName, kCostAmount,
                        kPatientAmount, kProfit, QStringLiteral("Process_Days"), QStringLiteral("Process_Count"),
                        QStringLiteral("Process_Date"), QStringLiteral("Process_Price"), QStringLiteral("Process_FinishDate"),
                        QStringLiteral("Process_PatientPrice"), kDueDate, kDueState, QStringLiteral("Process_Memo")}));
    OrderMarks::markDueRows(cxGridBrowse);
    // The window opens on the query page, which shows no group footers; pageChanged turns them on
    // for the statistics.
    cxGridBrowse->setGroupFootersVisible(false);
    // Read-only: printing and export stay in the grid's menu.
    for (QAction *a : {nAdd, nEdit, nDel, nFind, nAll, nRefresh}) {
        // Disabled as well as hidden, so triggering the action from code has no effect either.
        a->setVisible(false);
        a->setEnabled(false);
    }
    btnEdit->hide();

    pcPages = Named(new QTabWidget(this), QStringLiteral("pcPages"));
    pcPages->addTab(buildQueryPage(), QStringLiteral("常规查询"));
    pcPages->addTab(buildStatisticsPage(), QStringLiteral("高级统计"));
    pcPages->setMaximumHeight(150);

    chartView = Named(new SumBarChart(SumBarChart::Values::Money, this), QStringLiteral("chartProfit"), QStringLiteral("加工利润"));
    chartView->hide();

    // The cast relies on the base window having a vertical box layout; a different layout there
    // would break this line. The pages go directly above the grid.
    auto *lay = static_cast<QVBoxLayout *>(layout());
    lay->insertWidget(lay->indexOf(cxGridBrowse), pcPages);
    QHBoxLayout *row = gridRow();
    // The first item gets three parts of the width and the chart two: of 1000 pixels to share, 600
    // and 400. The side panel keeps its fixed 225.
    row->setStretch(0, 3);
    row->addWidget(chartView, 2);
    row->addWidget(buildSidePanel());

    pnlPatient = new PatientPickPanel(ctx, this);

    // Connected only now, because adding the first tab already emits currentChanged, and
    // pageChanged uses chartView, which did not exist at that point.
    connect(pcPages, &QTabWidget::currentChanged, this, &TfmYCJG_FIND::pageChanged);
    connect(pnlPatient, &PatientPickPanel::clicked, this, &TfmYCJG_FIND::patientChosen);
    connect(pnlPatient, &PatientPickPanel::chosen, this, &TfmYCJG_FIND::patientChosen);
    // Three signals lead to updateChart, as its sums depend on both the loaded rows and the
    // grouping.
    connect(ADOQueryMaster, &RecordSet::reset, this, &TfmYCJG_FIND::updateChart);
    connect(ADOQueryMaster, &RecordSet::readingFinished, this, &TfmYCJG_FIND::updateChart);
    connect(cxGridBrowse->groupModel(), &GroupModel::regrouped, this, &TfmYCJG_FIND::updateChart);
}

QWidget *TfmYCJG_FIND::buildQueryPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsQuery"));
    auto *g = new QGridLayout(page);
    // Each box takes two grid columns, the label at column * 2 and the edit after it: column 2
    // uses grid columns 4 and 5. The text before the "&" becomes the accessible name, so "患者姓名&P"
    // gives "患者姓名".
    auto edit = [&](const char *name, const QString &caption, int row, int column) {
        auto *e = Named(new QLineEdit(page), QString::fromLatin1(name), caption.left(caption.indexOf(u'&')));
        auto *label = new QLabel(caption, page);
        label->setBuddy(e);
        g->addWidget(label, row, column * 2, Qt::AlignRight);
        g->addWidget(e, row, column * 2 + 1);
        // The filter and the entry in m_searchEdits belong together: eventFilter ignores an edit
        // that is not in the list, and showAllOrders clears by the same list.
        e->installEventFilter(this);
        m_searchEdits << e;
        return e;
    };
    edtPatient = edit("edtPatient", QStringLiteral("患者姓名&P"), 0, 0);
    btnFindPatient = button(page, "btnFindPatient", QStringLiteral("查找患者"));
    // Grid column 2 is free for this button because no box is placed in column 1, which would use
    // grid columns 2 and 3.
    g->addWidget(btnFindPatient, 0, 2);
    edtTakeMan = edit("edtTakeMan", QStringLiteral("取件人&X"), 1, 0);
    edtDoctor = edit("edtDoctor", QStringLiteral("经手医生&T"), 2, 0);
    edtObject = edit("edtObject", QStringLiteral("加工内容&N"), 0, 2);
    edtColor = edit("edtColor", QStringLiteral("加工色号&S"), 1, 2);

    const QDate today = ctx().clock.today();
    auto *dates = new QHBoxLayout;
    dtFrom = dateEdit(page, "dtFrom", QStringLiteral("送加工日期"), today.addDays(-30));
    dtTo = dateEdit(page, "dtTo", QStringLiteral("至"), today);
    auto *fromLabel = new QLabel(QStringLiteral("送加工日期&B"), page);
    fromLabel->setBuddy(dtFrom);
    g->addWidget(fromLabel, 2, 4, Qt::AlignRight);
    dates->addWidget(dtFrom);
    dates->addWidget(new QLabel(QStringLiteral("至"), page));
    dates->addWidget(dtTo);
    g->addLayout(dates, 2, 5);

    cbInstant = Named(new QCheckBox(QStringLiteral("即时查询"), page), QStringLiteral("cbInstant"), QStringLiteral("即时查询"));
    cbInstant->setChecked(true);
    btnQuery = button(page, "btnQuery", QStringLiteral("查询 &A"));
    btnAdvanced = button(page, "btnAdvanced", QStringLiteral("高级查询 &A"));
    btnShowAll = button(page, "btnShowAll", QStringLiteral("全部显示 &Q"));
    btnDue = button(page, "btnDue", QStringLiteral("本周到期/已超期"));
    btnDue->setToolTip(QStringLiteral("未完工、本周内到期或已经超期的加工"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cbInstant);
    auto *b1 = new QHBoxLayout;
    b1->addWidget(btnQuery);
    b1->addWidget(btnAdvanced);
    buttons->addLayout(b1);
    auto *b2 = new QHBoxLayout;
    b2->addWidget(btnShowAll);
    b2->addWidget(btnDue);
    buttons->addLayout(b2);
    g->addLayout(buttons, 0, 6, 3, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(5, 1);

    // The patient box is left out: typing there starts no search. It is answered by the query
    // button, while the patient panel searches by ID.
    for (QLineEdit *e : {edtTakeMan, edtDoctor, edtObject, edtColor})
        connect(e, &QLineEdit::textChanged, this, [this, e] { instantSearch(e); });
    // The dates already have their starting values, so building the page runs no search.
    connect(dtFrom, &QDateEdit::dateChanged, this, &TfmYCJG_FIND::datesChanged);
    connect(dtTo, &QDateEdit::dateChanged, this, &TfmYCJG_FIND::datesChanged);
    connect(btnFindPatient, &QPushButton::clicked, this, [this] { pnlPatient->open(); });
    connect(btnQuery, &QPushButton::clicked, this, &TfmYCJG_FIND::queryClicked);
    // Calls the base class method directly; the find action itself is disabled in this window.
    connect(btnAdvanced, &QPushButton::clicked, this, &TfmBaseChildBrowse::findClicked);
    connect(btnShowAll, &QPushButton::clicked, this, &TfmYCJG_FIND::showAllOrders);
    connect(btnDue, &QPushButton::clicked, this, &TfmYCJG_FIND::showDue);
    return page;
}

// This page has its own date range, separate from the query page's. The range takes effect only
// while cbDateLimit is ticked.
QWidget *TfmYCJG_FIND::buildStatisticsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsStatistics"));
    auto *v = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    const QDate today = ctx().clock.today();
    dtStatFrom = dateEdit(page, "dtStatFrom", QStringLiteral("统计开始日期"), today.addDays(-30));
    dtStatTo = dateEdit(page, "dtStatTo", QStringLiteral("统计结束日期"), today);
    cbDateLimit = Named(new QCheckBox(QStringLiteral("日期区段限制[送加日期]"), page), QStringLiteral("cbDateLimit"),
                        QStringLiteral("日期区段限制[送加日期]"));
    cbExpand = Named(new QCheckBox(QStringLiteral("展开/折叠"), page), QStringLiteral("cbExpand"), QStringLiteral("展开/折叠"));
    // Ticked before its signal is connected below, so the grid is not told to expand while the
    // window is still being built.
    cbExpand->setChecked(true);
    top->addWidget(dtStatFrom);
    top->addWidget(new QLabel(QStringLiteral("到"), page));
    top->addWidget(dtStatTo);
    top->addWidget(cbDateLimit);
    top->addWidget(cbExpand);
    top->addStretch();
    v->addLayout(top);
    auto *buttons = new QHBoxLayout;
    for (const GroupButton &gb : groupButtonList()) {
        QPushButton *b = button(page, gb.name, QString::fromUtf8(gb.caption));
        buttons->addWidget(b);
        groupButtons << b;
        // Copied for the lambda: gb refers to an element of a temporary list that is gone after
        // the loop.
        const QString field = gb.field;
        connect(b, &QPushButton::clicked, this, [this, field] {
            // Grouping by order date starts again from every order; the box says so.
            if (field == QStringLiteral("Process_Date")) {
                const QSignalBlocker block(cbDateLimit);
                cbDateLimit->setChecked(false);
                runStatement(ProcessOrders::all());
            }
            groupOn(field);
        });
    }
    buttons->addStretch();
    v->addLayout(buttons);

    // Ticking applies the range at once. Unticking runs nothing, so the limited rows stay until
    // another statement is run.
    connect(cbDateLimit, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            runStatement(ProcessOrders::byDates(dtStatFrom->date(), dtStatTo->date()));
    });
    // Without the tick a changed date is just kept, to be used when the box is ticked next.
    auto rangeChanged = [this] {
        if (cbDateLimit->isChecked())
            runStatement(ProcessOrders::byDates(dtStatFrom->date(), dtStatTo->date()));
    };
    connect(dtStatFrom, &QDateEdit::dateChanged, this, rangeChanged);
    connect(dtStatTo, &QDateEdit::dateChanged, this, rangeChanged);
    connect(cbExpand, &QCheckBox::toggled, cxGridBrowse, &GridView::setAllExpanded);
    return page;
}

// The year and month boxes start no search of their own; they are read when a laboratory or doctor
// is clicked. The lists and the years are filled in prepare, while the months are fixed here.
QWidget *TfmYCJG_FIND::buildSidePanel()
{
    auto *side = new QFrame(this);
    side->setObjectName(QStringLiteral("pnlQuick"));
    side->setFixedWidth(225);
    auto *v = new QVBoxLayout(side);
    v->setContentsMargins(4, 0, 0, 0);
    auto *unitTitle = new QLabel(QStringLiteral(" 快速查询[加工单位]"), side);
    unitTitle->setStyleSheet(QStringLiteral("font-weight: bold"));
    v->addWidget(unitTitle);
    // The link target only makes the text clickable; the handler ignores it and runs refreshUnits.
    lnkRefreshUnits = Named(new QLabel(QStringLiteral("<a href=\"refresh\">[刷新加工厂信息]</a>"), side),
                            QStringLiteral("lnkRefreshUnits"), QStringLiteral("[刷新加工厂信息]"));
    v->addWidget(lnkRefreshUnits);
    lbUnits = Named(new QListWidget(side), QStringLiteral("lbUnits"), QStringLiteral("加工单位"));
    v->addWidget(lbUnits, 1);
    auto *when = new QHBoxLayout;
    cbYear = Named(new QComboBox(side), QStringLiteral("cbYear"), QStringLiteral("年"));
    cbMonth = Named(new QComboBox(side), QStringLiteral("cbMonth"), QStringLiteral("月"));
    // The month number is stored as item data, which the month searches read instead of the text.
    for (int m = 1; m <= 12; ++m)
        cbMonth->addItem(QString::number(m), m);
    when->addWidget(cbYear, 1);
    when->addWidget(new QLabel(QStringLiteral("年"), side));
    when->addWidget(cbMonth, 1);
    when->addWidget(new QLabel(QStringLiteral("月"), side));
    v->addLayout(when);
    auto *doctorTitle = new QLabel(QStringLiteral(" 快速查询[医生]"), side);
    doctorTitle->setStyleSheet(QStringLiteral("font-weight: bold"));
    v->addWidget(doctorTitle);
    lbDoctors = Named(new QListWidget(side), QStringLiteral("lbDoctors"), QStringLiteral("医生"));
    v->addWidget(lbDoctors, 1);

    connect(lnkRefreshUnits, &QLabel::linkActivated, this, [this] { refreshUnits(); });
    connect(lbUnits, &QListWidget::itemClicked, this, &TfmYCJG_FIND::unitChosen);
    connect(lbDoctors, &QListWidget::itemClicked, this, &TfmYCJG_FIND::doctorChosen);
    return side;
}

// Fills the side panel from the database, after the base class has prepared the list.
void TfmYCJG_FIND::prepare()
{
    TfmBaseChildBrowse::prepare();
    refreshUnits();
    lbDoctors->clear();
    for (const Doctor &d : Doctors::all(ctx().db)) {
        // The entry shows ID and name, such as "12_" followed by the name; doctorChosen reads the
        // ID from the item data, not from this text.
        auto *item = new QListWidgetItem(QString::number(d.id) + u'_' + d.name, lbDoctors);
        item->setData(Qt::UserRole, d.id);
    }
    fillYears();
    // Months count from 1 and entries from 0, so May, month 5, is entry 4.
    cbMonth->setCurrentIndex(ctx().clock.today().month() - 1);
}

void TfmYCJG_FIND::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmYCJG_FIND>(ctx, owner);
}

// Selects the current year. If findData does not find it, the index becomes -1, and unitChosen and
// doctorChosen then do nothing until a year is selected.
void TfmYCJG_FIND::fillYears()
{
    const int current = ctx().clock.today().year();
    cbYear->clear();
    for (int y : ProcessOrders::orderYears(ctx().db, current))
        cbYear->addItem(QString::number(y), y);
    cbYear->setCurrentIndex(cbYear->findData(current));
}

void TfmYCJG_FIND::refreshUnits()
{
    runGuarded(ctx().prompter, [&] {
        // Read before the list is cleared, so a read that fails with an exception leaves the old
        // entries in place.
        const QList<ProcessOrders::NamedId> units = ProcessOrders::laboratories(ctx().db);
        lbUnits->clear();
        for (const ProcessOrders::NamedId &u : units) {
            auto *item = new QListWidgetItem(QString::number(u.id) + u'_' + u.name, lbUnits);
            item->setData(Qt::UserRole, u.id);
        }
    });
}

// Common path of the searches. Reopening brings new rows, so a grouped grid is set again to the
// state that cbExpand shows; otherwise box and grid could disagree.
void TfmYCJG_FIND::runStatement(const ProcessOrders::Statement &s)
{
    reopenWith(s.sql, s.values, kFindError);
    if (cxGridBrowse->isGrouped())
        cxGridBrowse->setAllExpanded(cbExpand->isChecked());
}

// Objects other than the search boxes pass straight through. The event goes on to the base class
// in either case, so the focus change itself is not swallowed.
bool TfmYCJG_FIND::eventFilter(QObject *watched, QEvent *event)
{
    // Entering one search box empties the others, so the list answers the box in use.
    if (event->type() == QEvent::FocusIn)
        if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && m_searchEdits.contains(edit))
            for (QLineEdit *other : m_searchEdits)
                if (other != edit && !other->text().isEmpty()) {
                    // Without the blocker each cleared box would emit textChanged, and
                    // instantSearch would run a search for empty text.
                    const QSignalBlocker block(other);
                    other->clear();
                }
    return TfmBaseChildBrowse::eventFilter(watched, event);
}

// Runs on every change of the text while cbInstant is ticked. The sender decides which field is
// searched; an edit without a branch here, such as edtPatient, starts nothing.
void TfmYCJG_FIND::instantSearch(QLineEdit *edit)
{
    if (!cbInstant->isChecked())
        return;
    const Dialect &d = ctx().db.dialect();
    const QString t = edit->text();
    if (edit == edtTakeMan)
        runStatement(ProcessOrders::byTakeMan(d, t));
    else if (edit == edtDoctor)
        runStatement(ProcessOrders::byDoctor(d, t));
    else if (edit == edtObject)
        runStatement(ProcessOrders::byObject(d, t));
    else if (edit == edtColor)
        runStatement(ProcessOrders::byShade(d, t));
}

// Serves both date boxes of the query page, so changing either one searches with the pair.
void TfmYCJG_FIND::datesChanged()
{
    if (cbInstant->isChecked())
        runStatement(ProcessOrders::byDates(dtFrom->date(), dtTo->date()));
}

// Conditions are not combined: the first filled box in the order patient, collector, doctor,
// object, shade decides. With text in both patient and shade, the shade would be ignored. Works
// whether or not cbInstant is ticked.
void TfmYCJG_FIND::queryClicked()
{
    // The box with text answers; with all empty, the order dates.
    const Dialect &d = ctx().db.dialect();
    if (!edtPatient->text().isEmpty())
        runStatement(ProcessOrders::byPatientName(d, edtPatient->text()));
    else if (!edtTakeMan->text().isEmpty())
        runStatement(ProcessOrders::byTakeMan(d, edtTakeMan->text()));
    else if (!edtDoctor->text().isEmpty())
        runStatement(ProcessOrders::byDoctor(d, edtDoctor->text()));
    else if (!edtObject->text().isEmpty())
        runStatement(ProcessOrders::byObject(d, edtObject->text()));
    else if (!edtColor->text().isEmpty())
        runStatement(ProcessOrders::byShade(d, edtColor->text()));
    else
        runStatement(ProcessOrders::byDates(dtFrom->date(), dtTo->date()));
}

void TfmYCJG_FIND::showAllOrders()
{
    for (QLineEdit *e : m_searchEdits) {
        // Blocked so that emptying the boxes does not start searches ahead of the single statement
        // below. The date boxes keep their values.
        const QSignalBlocker block(e);
        e->clear();
    }
    runStatement(ProcessOrders::all());
}

// Works in two steps: the statement fetches the unfinished orders, then a row filter keeps those
// that dueRows selects. The order matters, because dueRows works on the rows just loaded.
void TfmYCJG_FIND::showDue()
{
    const QDate today = ctx().clock.today();
    runStatement(ProcessOrders::unfinishedUpTo(today));
    ADOQueryMaster->setRowFilter(ProcessOrders::dueRows(*ADOQueryMaster, today));
}

// Takes the laboratory from the item and the period from the two boxes. A missing item or year
// stops it before a statement is built.
void TfmYCJG_FIND::unitChosen(QListWidgetItem *item)
{
    if (item && cbYear->currentIndex() >= 0)
        runStatement(ProcessOrders::byUnitInMonth(item->data(Qt::UserRole).toLongLong(), cbYear->currentData().toInt(),
                                                  cbMonth->currentData().toInt()));
}

// The counterpart of unitChosen for doctors, with the same year and month boxes and the same
// guard.
void TfmYCJG_FIND::doctorChosen(QListWidgetItem *item)
{
    if (item && cbYear->currentIndex() >= 0)
        runStatement(ProcessOrders::byDoctorInMonth(item->data(Qt::UserRole).toLongLong(), cbYear->currentData().toInt(),
                                                    cbMonth->currentData().toInt()));
}

// Searches by ID, unlike the name search in queryClicked, so patients who share a name stay apart.
// Both signals of the patient panel arrive here.
void TfmYCJG_FIND::patientChosen(qint64 patientId)
{
    runStatement(ProcessOrders::byPatient(patientId));
}

void TfmYCJG_FIND::groupOn(const QString &field)
{
    // Set before the grid is touched: regrouping signals updateChart, which reads this field
    // through chartField.
    m_groupField = field;
    // The old grouping is removed first, so the new field replaces it rather than joining it.
    cxGridBrowse->ungroup();
    cxGridBrowse->setExpandGroups(true);
    cxGridBrowse->groupBy(field);
    cxGridBrowse->expandAll();
    if (!cbExpand->isChecked()) {
        // The groups have just been expanded, so the box is only brought into line; unblocked, its
        // signal would expand them a second time.
        const QSignalBlocker block(cbExpand);
        cbExpand->setChecked(true);
    }
    updateChart();
}

// Page 1 is the statistics page because it is added second in the constructor; changing the order
// of the tabs means changing this number.
void TfmYCJG_FIND::pageChanged(int page)
{
    const bool statistics = page == 1;
    cxGridBrowse->setGroupFootersVisible(statistics);
    chartView->setVisible(statistics);
    if (!statistics) {
        // Cleared before ungrouping, so that the chart updates set off by it already fall back to
        // the laboratories.
        m_groupField.clear();
        cxGridBrowse->ungroup();
    }
    updateChart();
}

// The grouped field counts only if both the grid is grouped and a button has named the field. In
// all other cases the chart shows profit by laboratory.
QString TfmYCJG_FIND::chartField() const
{
    return cxGridBrowse->isGrouped() && !m_groupField.isEmpty() ? m_groupField : ProcessOrders::kUnitName;
}

// Sums the profit of the record set's rows by the chart's field and keeps the result in m_sums.
// Date fields get a day format for their labels; other fields pass an empty format.
void TfmYCJG_FIND::updateChart()
{
    const QString field = chartField();
    const bool date = field == QStringLiteral("Process_Date") || field == QStringLiteral("Process_FinishDate");
    m_sums = ProcessOrders::sumsBy(*ADOQueryMaster, field, ProcessOrders::kProfit,
                                   date ? QStringLiteral("yyyy-MM-dd") : QString());
    // The caption comes from the matching button, so the ungrouped chart carries the laboratory
    // button's caption.
    QString caption;
    for (const GroupButton &gb : groupButtonList())
        if (gb.field == field)
            caption = QString::fromUtf8(gb.caption);
    QList<SumBarChart::Bar> bars;
    // The sums are passed on in fen without conversion; the chart was created for money values.
    for (const ProcessOrders::GroupSum &g : m_sums)
        bars << SumBarChart::Bar{g.label, g.fen};
    chartView->showBars(QStringLiteral("加工利润 (%1)").arg(caption), bars, kMaxBars);
}
