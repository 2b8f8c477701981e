/*
 * A window over the patient list that narrows it by search or by a range of first-visit dates, and
 * groups it for simple statistics. Typing in a box searches at once through boxChanged while
 * instant search is on; the query button takes the same boxes on demand. The second tab groups the
 * rows already in the list, except the first-visit button, which reloads the whole list first. The
 * order in which the boxes are created decides which one a query uses, and the two-condition find
 * suspends the simple search until its panel is closed.
 */
#include "patients/TfmHz_Find.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The accessible name drops the ampersand that marks the shortcut key, so a screen reader gets
// plain text: "查询 &A" is announced as "查询 A".
QPushButton *button(QWidget *parent, const QString &caption, const QString &name, const QString &tip = {})
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(QString(caption).remove(u'&').trimmed());
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

} // namespace

// The handlers of the tabs and the two statistics checkboxes are connected last, after the pages
// are added and the starting states are set, so building the window neither regroups the list nor
// runs a date query.
TfmHz_Find::TfmHz_Find(AppContext &ctx, QWidget *owner) : PatientBrowseBase(ctx, owner)
{
    setWindowTitle(kTitle);
    resize(1100, 660);
    // The search shows the spelling code beside the name.
    QList<GridColumn> columns = patientColumns(
        QStringLiteral("hz_blh hz_Name hz_sp hz_sex hz_age hz_birthday hz_Tel hz_Moblie %3 hz_Address "
                       "hz_Return_visit hz_Member_Number hz_Memo hz_firstDate hz_Culture hz_Professional hz_Email "
                       "hz_type hz_ID hz_ZipCode hz_Nation %1 %2 hz_Source hz_Member")
            .arg(PatientListRows::kInspection, PatientListRows::kTreatment, PatientListRows::kDoctor).split(u' '));
    columns.first().countAll();
    setColumns(columns);

    pcFind = new QTabWidget(this);
    pcFind->setObjectName(QStringLiteral("pcFind"));
    pcFind->setTabPosition(QTabWidget::West);
    pcFind->setFixedWidth(300);

    // --- 常规查询 ---------------------------------------------------------
    auto *search = new QWidget;
    search->setObjectName(QStringLiteral("tsSearch"));
    auto *boxes = new QFormLayout;
    // Makes one search box with its label. The buddy link lets the label's shortcut key move the
    // focus into the box, and that focus change then goes through eventFilter like a mouse click.
    auto box = [&](const QString &caption, const QString &name) {
        auto *e = new QLineEdit(search);
        e->setObjectName(name);
        e->setAccessibleName(QString(caption).remove(u'&'));
        e->installEventFilter(this);
        auto *label = new QLabel(caption, search);
        label->setBuddy(e);
        boxes->addRow(label, e);
        // The position in m_boxes matters: queryClicked keeps the last filled box, so a box
        // created later wins over an earlier one.
        m_boxes << e;
        // textChanged also fires when code changes the text, so clearing a filled box in
        // eventFilter reaches boxChanged too.
        connect(e, &QLineEdit::textChanged, this, [this, e] { boxChanged(e); });
        return e;
    };
    edtSp = box(QStringLiteral("首拼&P"), QStringLiteral("edtSp"));
    edtName = box(QStringLiteral("姓名&X"), QStringLiteral("edtName"));
    edtTel = box(QStringLiteral("电话&T"), QStringLiteral("edtTel"));
    edtBlh = box(QStringLiteral("病历号&B"), QStringLiteral("edtBlh"));
    cbInstant = new QCheckBox(QStringLiteral("即时查询"), search);
    cbInstant->setObjectName(QStringLiteral("cbInstant"));
    cbInstant->setToolTip(QStringLiteral("根据您录入的信息动态实时显示结果!"));
    cbInstant->setChecked(true);
    btnQuery = button(search, QStringLiteral("查询 &A"), QStringLiteral("btnQuery"), QStringLiteral("单个条件查询!"));
    btnAdvanced = button(search, QStringLiteral("高级查询 &A"), QStringLiteral("btnAdvanced"), QStringLiteral("两个条件结合查询!"));
    btnShowAllPatients =
        button(search, QStringLiteral("全部显示 &Q"), QStringLiteral("btnShowAllPatients"), QStringLiteral("两个条件结合查询!"));
    auto *searchLay = new QVBoxLayout(search);
    searchLay->addLayout(boxes);
    searchLay->addWidget(cbInstant);
    searchLay->addSpacing(6);
    searchLay->addWidget(btnQuery);
    searchLay->addWidget(btnAdvanced);
    searchLay->addWidget(btnShowAllPatients);
    searchLay->addStretch();

    // --- 高级统计 ---------------------------------------------------------
    auto *stats = new QWidget;
    stats->setObjectName(QStringLiteral("tsStatistics"));
    auto *statsLay = new QVBoxLayout(stats);
    auto statButton = [&](const QString &caption, const QString &name, const QString &field) {
        QPushButton *b = button(stats, caption, name);
        statsLay->addWidget(b);
        // The field name is captured by value because the click comes long after the argument of
        // statButton is gone.
        connect(b, &QPushButton::clicked, this, [this, field] { groupByColumn(field); });
        return b;
    };
    // Built without statButton because the list has to be reloaded before it is grouped. The other
    // buttons count whatever rows the last search or date range left.
    btnByFirstDate = button(stats, QStringLiteral("按初诊日期"), QStringLiteral("btnByFirstDate"));
    statsLay->addWidget(btnByFirstDate);
    connect(btnByFirstDate, &QPushButton::clicked, this, [this] {
        ShowAll(); // the first visits of every patient
        groupByColumn(QStringLiteral("hz_firstDate"));
    });
    btnByCulture = statButton(QStringLiteral("按学历统计"), QStringLiteral("btnByCulture"), QStringLiteral("hz_Culture"));
    btnByProfession =
        statButton(QStringLiteral("按职业统计"), QStringLiteral("btnByProfession"), QStringLiteral("hz_Professional"));
    btnByDoctor = statButton(QStringLiteral("按首诊医生"), QStringLiteral("btnByDoctor"), PatientListRows::kDoctor);
    btnByReturnVisit =
        statButton(QStringLiteral("按回访时间"), QStringLiteral("btnByReturnVisit"), QStringLiteral("hz_Return_visit"));
    btnByType = statButton(QStringLiteral("按患者分类"), QStringLiteral("btnByType"), QStringLiteral("hz_type"));
    btnBySource = statButton(QStringLiteral("按患者来源"), QStringLiteral("btnBySource"), QStringLiteral("hz_Source"));
    cbExpand = new QCheckBox(QStringLiteral("展开/折叠"), stats);
    cbExpand->setObjectName(QStringLiteral("cbExpand"));
    cbExpand->setChecked(true);
    statsLay->addSpacing(6);
    statsLay->addWidget(cbExpand);
    cbDateRange = new QCheckBox(QStringLiteral("日期区段限制[初诊时间]"), stats);
    cbDateRange->setObjectName(QStringLiteral("cbDateRange"));
    const QDate today = ctx.clock.today();
    auto dateEdit = [&](const QString &name, const QDate &d, const QString &caption) {
        auto *e = new QDateEdit(d, stats);
        e->setObjectName(name);
        e->setAccessibleName(caption);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return e;
    };
    // The range starts as the last 30 days plus today: on 31 March it runs from 1 March to 31
    // March, both included.
    dtFrom = dateEdit(QStringLiteral("dtFrom"), today.addDays(-30), QStringLiteral("开始日期"));
    dtTo = dateEdit(QStringLiteral("dtTo"), today, QStringLiteral("结束日期"));
    auto *range = new QHBoxLayout;
    range->addWidget(dtFrom, 1);
    range->addWidget(new QLabel(QStringLiteral("到"), stats));
    range->addWidget(dtTo, 1);
    statsLay->addWidget(cbDateRange);
    statsLay->addLayout(range);
    statsLay->addStretch();

    // The tab widget becomes the parent of both pages and deletes them with itself. Their order is
    // relied on by tabChanged, which takes index 0 for the search page.
    pcFind->addTab(search, QStringLiteral("常规查询"));
    pcFind->addTab(stats, QStringLiteral("高级统计"));

    // The tabs stand beside the grid.
    gridRow()->insertWidget(0, pcFind);

    // Set here by hand to suit the search page shown first, since tabChanged runs only when the
    // user switches tabs.
    cxGridBrowse->setGroupFootersVisible(false);

    connect(btnQuery, &QPushButton::clicked, this, &TfmHz_Find::queryClicked);
    connect(btnAdvanced, &QPushButton::clicked, this, &TfmHz_Find::advancedClicked);
    connect(btnShowAllPatients, &QPushButton::clicked, this, &TfmHz_Find::showAllPatientsClicked);
    connect(cbExpand, &QCheckBox::toggled, cxGridBrowse, &GridView::setAllExpanded);
    connect(cbDateRange, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            dateRangeTicked(); // unticking leaves the list as it is
    });
    // Other dates while the range is in force: the list follows them.
    for (QDateEdit *d : {dtFrom, dtTo})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            // Each changed date runs the query again, so moving both ends of the range loads the
            // list twice.
            if (cbDateRange->isChecked())
                dateRangeTicked();
        });
    connect(pcFind, &QTabWidget::currentChanged, this, &TfmHz_Find::tabChanged);
    // The find panel closed by its button gives the boxes back.
    connect(rpFind, &FindPanel::closeRequested, this, [this] {
        cbInstant->setEnabled(true);
        btnQuery->setEnabled(true);
    });
}

void TfmHz_Find::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmHz_Find>(ctx, owner);
}

// The event is only watched and always passed on to the base class, so the box still takes the
// focus. With instant search on, emptying a box that held text starts a search with empty text
// before the user types in the new one.
bool TfmHz_Find::eventFilter(QObject *watched, QEvent *event)
{
    // Entering one box empties the other three.
    if (event->type() == QEvent::FocusIn)
        if (auto *e = qobject_cast<QLineEdit *>(watched); e && m_boxes.contains(e))
            for (QLineEdit *other : std::as_const(m_boxes))
                if (other != e)
                    other->clear();
    return PatientBrowseBase::eventFilter(watched, event);
}

// The telephone box covers both number columns here. Whatever is not one of the first three boxes
// counts as the record number, so a further box needs its own branch.
PatientSearchIndex::Fields TfmHz_Find::fieldsOf(const QLineEdit *box) const
{
    if (box == edtSp)
        return PatientSearchIndex::Initials;
    if (box == edtName)
        return PatientSearchIndex::Name;
    if (box == edtTel)
        return PatientSearchIndex::Tel | PatientSearchIndex::Mobile;
    return PatientSearchIndex::RecordNo;
}

void TfmHz_Find::boxChanged(QLineEdit *box)
{
    // The enabled state is tested as well as the tick because advancedClicked disables the
    // checkbox without unticking it.
    if (!cbInstant->isChecked() || !cbInstant->isEnabled())
        return;
    searchPatients(box->text(), fieldsOf(box));
}

// Entering a box empties the others, so usually one is filled; if name and record number both hold
// text, the record number is searched. A box holding only spaces counts as filled, since the text
// is not trimmed.
void TfmHz_Find::queryClicked()
{
    cxGridBrowse->ungroup();
    QLineEdit *last = nullptr;
    for (QLineEdit *b : std::as_const(m_boxes))
        if (!b->text().isEmpty())
            last = b;
    if (!last) {
        // Nothing to search for: every patient.
        ShowAll();
        return;
    }
    // Here the telephone box searches the mobile numbers only.
    searchPatients(last->text(), last == edtTel ? PatientSearchIndex::Fields(PatientSearchIndex::Mobile) : fieldsOf(last));
}

// Both controls are disabled before the find opens and come back when rpFind asks to be closed, so
// the simple search cannot replace the rows while two conditions are being entered.
void TfmHz_Find::advancedClicked()
{
    cbInstant->setEnabled(false);
    btnQuery->setEnabled(false);
    findClicked();
}

void TfmHz_Find::showAllPatientsClicked()
{
    cxGridBrowse->ungroup();
    ShowAll();
}

void TfmHz_Find::groupByColumn(const QString &field)
{
    // Any earlier grouping is removed first, so the new column replaces it instead of becoming a
    // second level below it.
    cxGridBrowse->ungroup();
    cxGridBrowse->setExpandGroups(true);
    cxGridBrowse->groupBy(field);
    cxGridBrowse->expandAll();
    // All groups are already open at this point; the blocker lets the checkbox show that without
    // its toggled signal reaching setAllExpanded.
    const QSignalBlocker quiet(cbExpand);
    cxGridBrowse->view()->scrollToTop();
    cbExpand->setChecked(true);
    // The first patient of the first group becomes current, so the list opens at its top.
    GroupModel *groups = cxGridBrowse->groupModel();
    // Goes down through first children until it meets a row that is not a group, whatever the
    // depth. With an empty list the first index is already invalid, the loop is skipped and the
    // current row stays as it was.
    QModelIndex i = groups->index(0, 0);
    while (i.isValid() && groups->rowKind(i) == GroupModel::RowKind::Group)
        i = groups->index(0, 0, i);
    if (i.isValid() && groups->recordRow(i) >= 0)
        ADOQueryMaster->setCurrentRow(groups->recordRow(i));
}

// The end is exclusive and one day later than the date shown: 1 to 31 March asks for dates from 1
// March up to but not including 1 April, so a visit on 31 March at 17:30 is found. The two values
// must keep the order of the question marks. A start after the end matches nobody, nor does a
// patient without a first-visit date.
bool TfmHz_Find::dateRangeTicked()
{
    clearSearch();
    // Whole days, whatever time of day a first visit carries.
    return reopenWith(PatientListRows::kColumns + QStringLiteral(" WHERE hz_firstDate >= ? AND hz_firstDate < ?")
                          + PatientListRows::kOrder,
                      {dtFrom->date(), dtTo->date().addDays(1)}, kFindError);
}

// Returning to the search page drops the grouping, while entering the statistics page only shows
// the group footers and leaves grouping to its buttons.
void TfmHz_Find::tabChanged(int index)
{
    if (index == 0) {
        cxGridBrowse->ungroup();
        cxGridBrowse->setGroupFootersVisible(false);
    } else {
        cxGridBrowse->setGroupFootersVisible(true);
    }
}
