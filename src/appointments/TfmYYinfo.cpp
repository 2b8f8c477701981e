/*
 * Shows appointments in a grid and offers several ways to choose which: day buttons, a date-range
 * panel, and lists of doctors and patients at the left. Each choice asks AppointmentBook for a
 * statement and passes it through showList(), which replaces the rows of ADOQueryMaster. Status
 * changes, moves and the calendar take their appointment from the current row of that same record
 * set, and a successful change is followed by reopenList(). The patient list is separate: it is
 * opened by the first search and from then on only filtered in memory.
 */
#include "appointments/TfmYYinfo.h"

#include "appointments/AppointmentActions.h"
#include "appointments/TfmAddYY.h"
#include "catalogues/Doctors.h"
#include "common/FloatingPanel.h"
#include "common/WindowRoutines.h"
#include "framework/WindowLinks.h"
#include "patients/PatientSearchIndex.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QList<GridColumn> appointmentColumns()
{
    return {GridColumn(QStringLiteral("Doctor_Name"), QStringLiteral("医生姓名")).count(),
            GridColumn(QStringLiteral("Patient_Name"), QStringLiteral("患者姓名")),
            GridColumn(QStringLiteral("Reservation_Date"), QStringLiteral("预约日期")).fmt(QStringLiteral("yyyy-MM-dd HH:mm")),
            GridColumn(QStringLiteral("Reservation_Content"), QStringLiteral("内容")).wide(220),
            GridColumn(QStringLiteral("Reservation_Interval"), QStringLiteral("需要时间")),
            AppointmentActions::statusColumn()};
}

} // namespace

TfmYYinfo::TfmYYinfo(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setObjectName(QStringLiteral("fmYYinfo"));
    setWindowTitle(kTitle);
    resize(1080, 660);
    setHint(QStringLiteral("Oral_Reservation"));
    // The first list is today's, which is why btnToday is set down further below.
    const ListStatement today = AppointmentBook::today(ctx.clock.today());
    setListSql(today.sql, today.values);
    AppointmentActions::addStatusField(*ADOQueryMaster);
    setColumns(appointmentColumns());
    ADOQueryMaster->setFieldTag(QStringLiteral("Doctor_Name"), 1);
    ADOQueryMaster->setFieldTag(QStringLiteral("Patient_Name"), 1);
    // A deletion made through this record set is announced to the appointment service here. The
    // handler keeps a reference to ctx, so the context has to outlive the record set.
    ADOQueryMaster->addAfterDelete([&ctx](RecordSet &) { ctx.db.service<AppointmentBook>().announceChange(); });

    nAdd->setText(QStringLiteral("增加预约 &N"));
    nEdit->setVisible(false);
    nFind->setVisible(false);
    nAll->setVisible(false); // nothing to show beyond the query buttons

    // The query buttons stand in the top bar, one of them down.
    auto *top = static_cast<QHBoxLayout *>(pnlTop->layout());
    // A QButtonGroup is exclusive by default, so checking one button releases the one that was
    // down. This also works for setChecked() from code, which the show methods use.
    bgQuery = new QButtonGroup(this);
    auto toggle = [&](const char *name, const QString &caption) {
        // The name given to the widget drops the shortcut marker: "今日预约 &J" becomes "今日预约 J".
        auto *b = Named(new QPushButton(caption, pnlTop), QString::fromLatin1(name), QString(caption).remove(u'&'));
        b->setCheckable(true);
        b->setAutoDefault(false);
        bgQuery->addButton(b);
        // Inserting before the last two items keeps those at the end of the bar and leaves the
        // buttons in the order they are created.
        top->insertWidget(top->count() - 2, b);
        return b;
    };
    top->insertSpacing(1, 24);
    btnToday = toggle("btnToday", QStringLiteral("今日预约 &J"));
    btnTomorrow = toggle("btnTomorrow", QStringLiteral("明日预约 &M"));
    btnOther = toggle("btnOther", QStringLiteral("其他时间预约 &Q"));
    btnCalendar = toggle("btnCalendar", QStringLiteral("日历预约 &M"));
    btnToday->setChecked(true);

    // Left: doctors, and patients found by name or spelling code.
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("pnlLeft"));
    left->setFixedWidth(250);
    auto *leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(4, 4, 0, 4);
    auto *doctorsBox = new QGroupBox(QStringLiteral("按医生浏览   "), left);
    auto *dl = new QVBoxLayout(doctorsBox);
    qyDoctors = new RecordSet(ctx, this);
    qyDoctors->setObjectName(QStringLiteral("qyDoctors"));
    // Only the statement is set here; prepare() opens the doctor list.
    qyDoctors->setSql(Doctors::kListSql);
    grdDoctors = Named(new GridView(doctorsBox), QStringLiteral("grdDoctors"), QStringLiteral("按医生浏览"));
    grdDoctors->setRecordSet(qyDoctors);
    grdDoctors->setColumns({GridColumn(QStringLiteral("Medical_Name"), QStringLiteral("姓名")).wide(100),
                            GridColumn(QStringLiteral("Medical_Title"), QStringLiteral("职称")).wide(100)});
    dl->addWidget(grdDoctors);
    auto *patientsBox = new QGroupBox(QStringLiteral("患者信息   "), left);
    auto *pl = new QVBoxLayout(patientsBox);
    qyPatients = new RecordSet(ctx, this);
    qyPatients->setObjectName(QStringLiteral("qyPatients"));
    // Left closed until searchPatients() first needs it, so opening the window does not wait for
    // the patient list.
    qyPatients->setSql(AppointmentBook::kPatientList);
    grdPatients = Named(new GridView(patientsBox), QStringLiteral("grdPatients"), QStringLiteral("患者信息"));
    grdPatients->setRecordSet(qyPatients);
    grdPatients->setColumns({GridColumn(QStringLiteral("ID"), QStringLiteral("编号")).wide(70),
                             GridColumn(QStringLiteral("hz_Name"), QStringLiteral("姓名")).wide(120)});
    pl->addWidget(grdPatients, 1);
    auto *search = new QHBoxLayout;
    edtPatientSearch = Named(new QLineEdit(patientsBox), QStringLiteral("edtPatientSearch"), QStringLiteral("查询患者"));
    edtPatientSearch->setPlaceholderText(QStringLiteral("可直接录入姓名首拼(如张强可录入:ZQ)或姓名!"));
    edtPatientSearch->setToolTip(edtPatientSearch->placeholderText());
    search->addWidget(edtPatientSearch, 1);
    search->addWidget(new QLabel(QStringLiteral("←查询"), patientsBox));
    pl->addLayout(search);
    leftLay->addWidget(doctorsBox, 1);
    leftLay->addWidget(patientsBox, 1);

    // Position 0 puts the panel to the left of the appointment grid.
    gridRow()->insertWidget(0, left);

    addBottomButton(QStringLiteral("添加预约"), QStringLiteral("btnAddAppointment"), [this] { addClicked(); });
    addMenuButton(QStringLiteral("编辑"));
    // The status of the current appointment, and moving it.
    auto *bottom = static_cast<QHBoxLayout *>(pnlBottom->layout());
    // An entry's position in this box is used as the status code, both when setting a status and
    // when showing one. The order of AppointmentStatus::names() therefore has to follow the codes.
    cbStatus = Named(new QComboBox(pnlBottom), QStringLiteral("cbStatus"), QStringLiteral("预约状态"));
    cbStatus->addItems(AppointmentStatus::names());
    bottom->insertWidget(bottom->count() - 1, cbStatus);
    btnSetStatus = addBottomButton(QStringLiteral("设置状态"), QStringLiteral("btnSetStatus"),
                                   [this] { setCurrentStatus(cbStatus->currentIndex()); });
    btnMove = addBottomButton(QStringLiteral("改约"), QStringLiteral("btnMove"), [this] { openMovePanel(); });
    // The edit right is passed as a function, so the panel gets the value of CanEdit at the moment
    // it asks and not the one held during construction.
    pnlMove = new AppointmentMovePanel(ctx, [this] { return CanEdit; }, this);
    // The panel does the moving itself; the list is reread afterwards because time or doctor of
    // the row may no longer be what the grid shows.
    connect(pnlMove, &AppointmentMovePanel::moved, this, [this] { reopenList(); });
    // Keeps the box on the status of the current row. A null status is shown as booked. Moving
    // between rows stores nothing, since writing happens only through setCurrentStatus().
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, this, [this] {
        const QVariant v = ADOQueryMaster->value(QStringLiteral("Reservation_Status"));
        cbStatus->setCurrentIndex(v.isNull() ? AppointmentStatus::Booked : v.toInt());
    });

    // The date-range panel, over a dimmed window.
    m_cover = new QWidget(this);
    m_cover->setObjectName(QStringLiteral("rangeCover"));
    // An alpha of 90 out of 255 darkens the window by about 35 percent and leaves the list
    // readable behind the panel. The selector names the object, so the rule does not spread to
    // other widgets.
    m_cover->setStyleSheet(QStringLiteral("#rangeCover { background: rgba(0, 0, 0, 90); }"));
    m_cover->setAttribute(Qt::WA_StyledBackground);
    m_cover->hide();
    pnlRange = Named(new FloatingPanel(QStringLiteral("其他时间预约"), this), QStringLiteral("pnlRange"),
                     QStringLiteral("其他时间预约"));
    auto *form = new QGridLayout;
    auto dateEdit = [this](const QString &name, const QString &caption) {
        auto *e = Named(new QDateEdit(pnlRange), name, caption);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return e;
    };
    dtFrom = dateEdit(QStringLiteral("dtFrom"), QStringLiteral("日期从"));
    dtTo = dateEdit(QStringLiteral("dtTo"), QStringLiteral("到"));
    form->addWidget(new QLabel(QStringLiteral("日期从:"), pnlRange), 0, 0);
    form->addWidget(dtFrom, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("到:"), pnlRange), 0, 2);
    form->addWidget(dtTo, 0, 3);
    cbDoctor = Named(new QCheckBox(QStringLiteral("预约医生:"), pnlRange), QStringLiteral("cbDoctor"));
    edtDoctor = Named(new QLineEdit(pnlRange), QStringLiteral("edtDoctor"), QStringLiteral("预约医生"));
    // Read-only because the search goes by the id in m_doctor and not by this text; a typed name
    // would have no effect on it. The same holds for the patient field below.
    edtDoctor->setReadOnly(true);
    btnPickDoctor = Named(new QPushButton(QStringLiteral("…"), pnlRange), QStringLiteral("btnPickDoctor"), QStringLiteral("选择医生"));
    btnPickDoctor->setAutoDefault(false);
    cbPatient = Named(new QCheckBox(QStringLiteral("预约患者:"), pnlRange), QStringLiteral("cbPatient"));
    edtPatient = Named(new QLineEdit(pnlRange), QStringLiteral("edtPatient"), QStringLiteral("预约患者"));
    edtPatient->setReadOnly(true);
    btnPickPatient = Named(new QPushButton(QStringLiteral("…"), pnlRange), QStringLiteral("btnPickPatient"), QStringLiteral("选择患者"));
    btnPickPatient->setAutoDefault(false);
    form->addWidget(cbDoctor, 1, 0);
    form->addWidget(edtDoctor, 1, 1, 1, 2);
    form->addWidget(btnPickDoctor, 1, 3, Qt::AlignLeft);
    form->addWidget(cbPatient, 2, 0);
    form->addWidget(edtPatient, 2, 1, 1, 2);
    form->addWidget(btnPickPatient, 2, 3, Qt::AlignLeft);
    pnlRange->body()->addLayout(form);
    btnFind = Named(new QPushButton(QStringLiteral("查找"), pnlRange), QStringLiteral("btnFind"));
    btnFind->setAutoDefault(false);
    pnlRange->body()->addWidget(btnFind, 0, Qt::AlignRight);
    const QDate now = ctx.clock.today();
    // The panel starts with the 30 days up to today: on 31 March it offers 1 March to 31 March.
    dtTo->setDate(now);
    dtFrom->setDate(now.addDays(-30));

    connect(btnToday, &QPushButton::clicked, this, &TfmYYinfo::showToday);
    connect(btnTomorrow, &QPushButton::clicked, this, &TfmYYinfo::showTomorrow);
    connect(btnOther, &QPushButton::clicked, this, &TfmYYinfo::openRangePanel);
    connect(btnCalendar, &QPushButton::clicked, this, &TfmYYinfo::openCalendar);
    connect(btnFind, &QPushButton::clicked, this, &TfmYYinfo::findRange);
    connect(btnPickDoctor, &QPushButton::clicked, this, &TfmYYinfo::pickDoctor);
    connect(btnPickPatient, &QPushButton::clicked, this, &TfmYYinfo::pickPatient);
    // The cover is a child of the window and not of the panel, so closing the panel does not take
    // it away; without this connection the window would stay dimmed and its widgets covered.
    connect(pnlRange->closeButton(), &QToolButton::clicked, m_cover, &QWidget::hide);
    // recordAt() turns the clicked place in the view into a row of the record set, which is what
    // showDoctor() expects; view index and record row are not interchangeable.
    connect(grdDoctors->view(), &QTreeView::clicked, this,
            [this](const QModelIndex &i) { showDoctor(grdDoctors->recordAt(i)); });
    connect(grdPatients->view(), &QTreeView::clicked, this,
            [this](const QModelIndex &i) { showPatient(grdPatients->recordAt(i)); });
    // The search runs at each change of the text, including changes made by code.
    connect(edtPatientSearch, &QLineEdit::textChanged, this, &TfmYYinfo::searchPatients);
}

void TfmYYinfo::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmYYinfo>(ctx, owner);
}

void TfmYYinfo::prepare()
{
    // The base class prepares the window first, then the doctor list is read. The patient list is
    // deliberately not opened here.
    TfmBaseChildBrowse::prepare();
    qyDoctors->open();
}

void TfmYYinfo::showList(const ListStatement &s)
{
    // The common way to a new list: the old statement and its values are replaced together, with
    // kFindError as the text for a failure.
    reopenWith(s.sql, s.values, kFindError);
}

void TfmYYinfo::showToday()
{
    // Needed when the method is called other than by a click. setChecked() does not emit clicked,
    // so it does not lead back into this method.
    btnToday->setChecked(true);
    showList(AppointmentBook::today(ctx().clock.today()));
}

void TfmYYinfo::showTomorrow()
{
    btnTomorrow->setChecked(true);
    // Today's date is passed unshifted, as in showToday(); the step to the next day is left to
    // AppointmentBook::tomorrow().
    showList(AppointmentBook::tomorrow(ctx().clock.today()));
}

void TfmYYinfo::openRangePanel()
{
    btnOther->setChecked(true);
    // The order matters: the cover is fitted to the window, shown and raised over the other
    // widgets, and the panel is raised last so that it lies above the cover and can be used.
    placeCover();
    m_cover->show();
    m_cover->raise();
    pnlRange->popUp(rect());
    pnlRange->raise();
}

void TfmYYinfo::findRange()
{
    // A ticked box without a pick filters on 0 and finds nothing, as the box says.
    showList(AppointmentBook::range(dtFrom->date(), dtTo->date(),
                                cbDoctor->isChecked() ? std::optional<qint64>(m_doctor) : std::nullopt,
                                cbPatient->isChecked() ? std::optional<qint64>(m_patient) : std::nullopt));
}

void TfmYYinfo::showDoctor(int doctorRow)
{
    // The row comes from a click and may not belong to a record, or may be given by another
    // caller, so anything outside 0 to rowCount() - 1 is ignored and the present list stays.
    if (doctorRow < 0 || doctorRow >= qyDoctors->rowCount())
        return;
    showList(AppointmentBook::ofDoctor(qyDoctors->value(doctorRow, QStringLiteral("ID")).toLongLong()));
}

void TfmYYinfo::showPatient(int patientRow)
{
    if (patientRow < 0 || patientRow >= qyPatients->rowCount())
        return;
    // Only the patient's id goes into the request; the dates of the range panel play no part in
    // it.
    showList(AppointmentBook::ofPatient(qyPatients->value(patientRow, QStringLiteral("ID")).toLongLong()));
}

void TfmYYinfo::searchPatients(const QString &text)
{
    try {
        // The first search opens the list and notes for each patient id the row it was loaded in.
        // Later searches find the set open and reuse the map, so it stays valid only as long as
        // the rows are not loaded again in another order.
        if (!qyPatients->isOpen()) {
            qyPatients->open();
            const int idField = qyPatients->fieldIndex(QStringLiteral("ID"));
            // Goes through the loaded rows and not the filtered ones, so the noted numbers do not
            // depend on a filter; setRowFilter() below is given these same numbers.
            for (int r = 0; r < qyPatients->loadedRowCount(); ++r)
                m_patientRow.insert(qyPatients->loadedValue(r, idField).toLongLong(), r);
        }
        std::vector<int> rows;
        if (!text.isEmpty()) {
            // Matches come by initials or by name, as patient ids. An id missing from the map is
            // skipped: if 7 and 42 are found and only 7 was loaded, in row 3, the filter becomes
            // {3}.
            for (qint64 id : ctx().db.service<PatientSearchIndex>().search(
                     text, PatientSearchIndex::Initials | PatientSearchIndex::Name))
                if (const auto it = m_patientRow.constFind(id); it != m_patientRow.cend())
                    rows.push_back(*it);
        }
        // An empty text and a text without matches both arrive here with an empty row list, so the
        // grid treats the two cases alike.
        qyPatients->setRowFilter(std::move(rows));
    } catch (const DbError &e) {
        // The error is caught and shown here because this method runs as a slot, and Qt does not
        // support exceptions passing out of slots. The filter set by the previous search is then
        // still in place.
        ctx().prompter.ShowMessage(kFindError + e.message());
    }
}

void TfmYYinfo::openCalendar()
{
    btnCalendar->setChecked(true);
    // Who is selected travels along; the calendar shows every doctor's appointments.
    const QString param = QStringList{qyDoctors->value(QStringLiteral("ID")).toString(),
                                      qyDoctors->value(QStringLiteral("Medical_Name")).toString(),
                                      ADOQueryMaster->value(QStringLiteral("Reservation_Medical")).toString(),
                                      ADOQueryMaster->value(QStringLiteral("Patient_Name")).toString()}
                              .join(u'|');
    // The four values travel as one string divided by "|" in a fixed order: doctor id and name
    // from the left list, then doctor id and patient name from the current appointment, as in
    // "3|A|5|B". An empty value keeps its separators, so the places of the others do not shift.
    TfmAddYY::openCalendar(ctx(), this, param);
}

void TfmYYinfo::addRecord()
{
    // openModal() returns when the entry window is closed; if it was cancelled nothing is reread.
    if (TfmBase::openModal<TfmAddYY>(ctx(), this) == QDialog::Accepted)
        reopenList(); // the new appointment shows where it belongs
}

void TfmYYinfo::pickDoctor()
{
    // Without a picked row the earlier id and name are kept. WindowLinks supplies the picking
    // window, so its class need not be included here.
    if (const auto row = WindowLinks::get().pickDoctor(ctx(), this))
        setPickedDoctor(row->id(), row->value(QStringLiteral("Medical_Name")).toString());
}

void TfmYYinfo::pickPatient()
{
    if (const auto row = WindowLinks::get().pickPatient(ctx(), this))
        setPickedPatient(row->id(), row->value(QStringLiteral("hz_Name")).toString());
}

void TfmYYinfo::setPickedDoctor(qint64 id, const QString &name)
{
    // Id and name are set together so that the field shows what the search will use. The check box
    // is left alone: with doctor 12 picked and cbDoctor unticked, findRange() still searches all
    // doctors.
    m_doctor = id;
    edtDoctor->setText(name);
}

void TfmYYinfo::setPickedPatient(qint64 id, const QString &name)
{
    m_patient = id;
    edtPatient->setText(name);
}

bool TfmYYinfo::setCurrentStatus(int status)
{
    // CanEdit and the current id are handed on, and setStatus() decides whether the change takes
    // place. On false the list is not reread and the caller learns that nothing was set.
    if (!AppointmentActions::setStatus(ctx(), CanEdit, ADOQueryMaster->currentId(), status))
        return false;
    reopenList();
    return true;
}

bool TfmYYinfo::openMovePanel()
{
    // The panel is given the appointment's present time and doctor along with its id. The result
    // only tells whether it opened; a completed move is reported later through the moved signal.
    return pnlMove->openFor(ADOQueryMaster->currentId(), ADOQueryMaster->value(QStringLiteral("Reservation_Date")).toDateTime(),
                            ADOQueryMaster->value(QStringLiteral("Reservation_Medical")).toLongLong());
}

void TfmYYinfo::placeCover()
{
    // The cover lies in no layout, so nothing else fits it to the window.
    m_cover->setGeometry(rect());
}

void TfmYYinfo::resizeEvent(QResizeEvent *event)
{
    // The cover follows the window even while hidden. Qt holds back the resize event of a window
    // not yet shown, so the resize() at the start of the constructor arrives here after m_cover
    // has been created.
    TfmBaseChildBrowse::resizeEvent(event);
    placeCover();
}
