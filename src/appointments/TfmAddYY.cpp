/*
 * Runs the appointment calendar window in one of two modes fixed at construction: entering a
 * booking or viewing the month's appointments. showMonth lays the month over the cells and fills
 * them for the mode; a click then opens the time panel or the detail list. In entry mode the
 * floating panels write into one shared draft, m_draft, and save checks and stores that draft, not
 * the widgets. The day comes before the start: chooseStart joins a time to m_day, and choosing
 * another day drops the start.
 */
#include "appointments/TfmAddYY.h"

#include "appointments/BookingPatients.h"
#include "catalogues/Doctors.h"
#include "common/DateFormats.h"
#include "common/FloatingPanel.h"
#include "common/WindowRoutines.h"
#include "framework/GridView.h"
#include "framework/RecordSet.h"
#include "access/Authority.h"
#include "common/StoreGuard.h"
#include "framework/TfmBaseChildBrowse.h"
#include "patients/PatientPickPanel.h"
#include "patients/PatientRecord.h"
#include "patients/PatientSearchIndex.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The fills are transparent or translucent so that the year and month painted by CalendarSheet
// show through. The mark property picks the rule; without one a cell has the plain border.
const QString kCellStyle = QStringLiteral(
    "DayCell { background: transparent; border: 1px solid #c9d3e3; }"
    "DayCell:hover { background: rgba(255, 236, 160, 160); }"
    "DayCell[mark=\"coming\"] { background: rgba(255, 196, 120, 150); border: 2px solid #e07b00; }"
    "DayCell[mark=\"coming\"]:hover { background: rgba(255, 220, 150, 200); }"
    "DayCell[mark=\"past\"] { background: rgba(200, 200, 200, 110); }"
    "DayCell[mark=\"today\"] { border: 2px solid #2f6fc0; }");

// Style sheet rules that test a property are not applied again when it changes, so the style is
// taken off and put back. An empty mark returns the cell to the plain look.
void setMark(DayCell *c, const QString &mark)
{
    c->setProperty("mark", mark);
    c->style()->unpolish(c);
    c->style()->polish(c);
}

} // namespace

DayCell::DayCell(int cell, QWidget *parent) : QFrame(parent), m_cell(cell)
{
    setObjectName(QStringLiteral("dayCell%1").arg(cell));
    // Hover events make the frame repaint when the mouse enters or leaves, which the :hover rules
    // need.
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_StyledBackground);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("dayText%1").arg(cell));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    // The text fills the cell, so it lets mouse events through; a press on it then lands on the
    // cell.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 2, 4, 2);
    lay->addWidget(label);
    setMinimumSize(92, 62);
}

// Only the left button chooses a cell; every press still goes on to QFrame.
void DayCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked(m_cell);
    QFrame::mousePressEvent(event);
}

void CalendarSheet::setBackgroundText(const QString &text)
{
    m_text = text;
    update();
}

// Painted by the parent, so the text lies under the cells. It is a quarter of the sheet's height
// but at least 20 pixels, and its alpha of 28 out of 255 keeps it faint.
void CalendarSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xfb, 0xfc, 0xff));
    QFont f = font();
    f.setPixelSize(qMax(20, height() / 4));
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 60, 140, 28));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// A non-empty param means view mode; its content is not looked at here. The panels are built in
// both modes, since showMonth hides pnlDetail whichever mode is on.
TfmAddYY::TfmAddYY(AppContext &ctx, QWidget *owner, const QString &param)
    : TfmBase(ctx, owner), m_viewMode(!param.isEmpty()), m_calendar(ctx.clock.today().year(), ctx.clock.today().month()),
      m_book(ctx.db.service<AppointmentBook>())
{
    setObjectName(QStringLiteral("fmAddYY"));
    setWindowTitle(m_viewMode ? kViewTitle : kEntryTitle);
    resize(900, 640);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("公历"), this));
    cbYear = Named(new QComboBox(this), QStringLiteral("cbYear"), QStringLiteral("年"));
    for (int y = AppointmentCalendar::kFirstYear; y <= AppointmentCalendar::kLastYear; ++y)
        cbYear->addItem(QString::number(y), y);
    bar->addWidget(cbYear);
    bar->addWidget(new QLabel(QStringLiteral("年"), this));
    cbMonth = Named(new QComboBox(this), QStringLiteral("cbMonth"), QStringLiteral("月"));
    for (int m = 1; m <= 12; ++m)
        cbMonth->addItem(QString::number(m), m);
    bar->addWidget(cbMonth);
    bar->addWidget(new QLabel(QStringLiteral("月"), this));
    lblMonthHint = Named(new QLabel(QStringLiteral(" 如果预约不在当月，你需要先在左边指定月份,再在下方对对应的日子上面点击！"), this),
                         QStringLiteral("lblMonthHint"));
    lblMonthHint->setStyleSheet(QStringLiteral("color: #b04000;"));
    lblMonthHint->setVisible(!m_viewMode);
    bar->addWidget(lblMonthHint, 1);
    // The hidden hint takes no room in view mode, so a stretch keeps the boxes at the left.
    if (m_viewMode)
        bar->addStretch(1);

    pnlCalendar = Named(new CalendarSheet(this), QStringLiteral("pnlCalendar"), QStringLiteral("日历"));
    pnlCalendar->setStyleSheet(kCellStyle);
    auto *grid = new QGridLayout(pnlCalendar);
    grid->setSpacing(2);
    grid->setContentsMargins(2, 2, 2, 2);
    const QStringList weekdays{QStringLiteral("周日"), QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                               QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六")};
    for (int c = 0; c < 7; ++c) {
        auto *h = new QLabel(weekdays.at(c), pnlCalendar);
        h->setAlignment(Qt::AlignCenter);
        h->setStyleSheet(QStringLiteral("background: #dfe7f3; font-weight: bold; padding: 3px;")
                         + (c == 0 || c == 6 ? QStringLiteral("color: #c03030;") : QString()));
        grid->addWidget(h, 0, c);
    }
    for (int i = 1; i <= AppointmentCalendar::kCells; ++i) {
        auto *cell = new DayCell(i, pnlCalendar);
        // Row 0 holds the weekday names: cell 8 goes to row 2, column 0. Cells are appended in
        // number order, so cell n is m_cells[n - 1], which chooseCell relies on.
        grid->addWidget(cell, 1 + (i - 1) / 7, (i - 1) % 7);
        connect(cell, &DayCell::clicked, this, &TfmAddYY::chooseCell);
        m_cells << cell;
    }
    for (int r = 1; r <= 6; ++r)
        grid->setRowStretch(r, 1);
    for (int c = 0; c < 7; ++c)
        grid->setColumnStretch(c, 1);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->addLayout(bar);
    lay->addWidget(pnlCalendar, 1);

    buildTimePanel();
    buildDurationPanel();
    buildPatientPanel();
    buildNewPatientPanel();
    buildDetailPanel();

    // The boxes are set before they are connected, so building the window reads no month; prepare
    // does the first fill.
    cbYear->setCurrentIndex(cbYear->findData(m_calendar.year()));
    cbMonth->setCurrentIndex(m_calendar.month() - 1);
    // A box without a selection gives no usable year or month, so nothing is redrawn then.
    auto monthChanged = [this] {
        if (cbYear->currentIndex() >= 0 && cbMonth->currentIndex() >= 0)
            showMonth(cbYear->currentData().toInt(), cbMonth->currentData().toInt());
    };
    connect(cbYear, &QComboBox::currentIndexChanged, this, monthChanged);
    connect(cbMonth, &QComboBox::currentIndexChanged, this, monthChanged);
}

// Builds the panel where a booking is put together. The handlers at its end copy doctor, content
// and length into m_draft at each change; the start and the patient get there through chooseStart
// and setPatient instead.
void TfmAddYY::buildTimePanel()
{
    pnlTime = Named(new FloatingPanel(QStringLiteral("    选择时间"), this), QStringLiteral("pnlTime"), QStringLiteral("选择时间"));
    lblDay = Named(new QLabel(pnlTime), QStringLiteral("lblDay"), QStringLiteral("预约日期"));
    QFont big = lblDay->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    lblDay->setFont(big);
    pnlTime->body()->addWidget(lblDay);

    auto *row = new QHBoxLayout;
    auto *times = new QGridLayout;
    times->setSpacing(3);
    const QList<QTime> starts = AppointmentCalendar::startTimes();
    for (int i = 0; i < starts.size(); ++i) {
        const QTime t = starts.at(i);
        const QString text = AppointmentCalendar::startText(t);
        // The object name comes from the time, so 9:30 gives btnTime0930.
        auto *b = Named(new QPushButton(text, pnlTime), QStringLiteral("btnTime") + t.toString(QStringLiteral("HHmm")), text);
        b->setMinimumWidth(54);
        // Pressing a time leaves the focus in the field being typed in.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, t] { chooseStart(t); });
        // Five to a row: 9:30 is the sixth time (i = 5) and opens the second row.
        times->addWidget(b, i / 5, i % 5);
        btnTimes << b;
    }
    row->addLayout(times);
    auto *day = new QVBoxLayout;
    lblDoctorDay = Named(new QLabel(QStringLiteral("该医生当日预约:"), pnlTime), QStringLiteral("lblDoctorDay"));
    lstDoctorDay = Named(new QListWidget(pnlTime), QStringLiteral("lstDoctorDay"), QStringLiteral("该医生当日预约"));
    lstDoctorDay->setFocusPolicy(Qt::NoFocus);
    lstDoctorDay->setMinimumWidth(190);
    lstDoctorDay->setSelectionMode(QAbstractItemView::NoSelection);
    day->addWidget(lblDoctorDay);
    day->addWidget(lstDoctorDay, 1);
    row->addLayout(day);
    pnlTime->body()->addLayout(row);

    auto *form = new QGridLayout;
    cbDoctor = Named(new QComboBox(pnlTime), QStringLiteral("cbDoctor"), QStringLiteral("选择医生"));
    cbPatient = Named(new QComboBox(pnlTime), QStringLiteral("cbPatient"), QStringLiteral("选择患者"));
    btnFindPatient = Named(new QToolButton(pnlTime), QStringLiteral("btnFindPatient"), QStringLiteral("查找患者"));
    btnFindPatient->setText(QStringLiteral("…"));
    btnFindPatient->setToolTip(QStringLiteral("查找患者"));
    edtContent = Named(new QPlainTextEdit(pnlTime), QStringLiteral("edtContent"), QStringLiteral("预约内容"));
    edtContent->setFixedHeight(58);
    edtContent->setTabChangesFocus(true);
    edtDate = Named(new QLineEdit(pnlTime), QStringLiteral("edtDate"), QStringLiteral("预约时间"));
    // Read-only, because the text only mirrors m_draft.at: chooseStart writes both and chooseCell
    // clears both.
    edtDate->setReadOnly(true);
    edtInterval = Named(new QLineEdit(pnlTime), QStringLiteral("edtInterval"), QStringLiteral("需要用时"));
    // The longest text of the duration helper, 99小时59分钟, has 8 characters and fits.
    edtInterval->setMaxLength(10);
    btnDuration = Named(new QPushButton(QStringLiteral("←辅助录入"), pnlTime), QStringLiteral("btnDuration"));
    btnSave = Named(new QPushButton(QStringLiteral("保存预约"), pnlTime), QStringLiteral("btnSave"));
    // As a default button it could be pressed by Enter in one of the fields and book too early.
    btnSave->setDefault(false);
    btnSave->setAutoDefault(false);

    form->addWidget(new QLabel(QStringLiteral("选择医生:"), pnlTime), 0, 0);
    form->addWidget(cbDoctor, 0, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("选择患者:"), pnlTime), 1, 0);
    form->addWidget(cbPatient, 1, 1);
    form->addWidget(btnFindPatient, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("预约内容:"), pnlTime), 2, 0, Qt::AlignTop);
    form->addWidget(edtContent, 2, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("预约时间:"), pnlTime), 3, 0);
    form->addWidget(edtDate, 3, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("需要用时:"), pnlTime), 4, 0);
    auto *interval = new QHBoxLayout;
    interval->addWidget(edtInterval, 1);
    interval->addWidget(btnDuration);
    form->addLayout(interval, 4, 1, 1, 2);
    form->setColumnStretch(1, 1);
    pnlTime->body()->addLayout(form);
    auto *save = new QHBoxLayout;
    save->addStretch();
    save->addWidget(btnSave);
    pnlTime->body()->addLayout(save);

    // No selection counts as doctor 0, which complete() refuses. The day list depends on the
    // doctor, so it is read again.
    connect(cbDoctor, &QComboBox::currentIndexChanged, this, [this] {
        m_draft.doctorId = cbDoctor->currentIndex() >= 0 ? cbDoctor->currentData().toLongLong() : 0;
        showDoctorDay();
    });
    connect(edtContent, &QPlainTextEdit::textChanged, this, [this] { m_draft.content = edtContent->toPlainText(); });
    connect(edtInterval, &QLineEdit::textChanged, this, [this](const QString &t) { m_draft.interval = t; });
    connect(btnFindPatient, &QToolButton::clicked, this, &TfmAddYY::openPatientSearch);
    connect(btnDuration, &QPushButton::clicked, this, &TfmAddYY::openDuration);
    connect(btnSave, &QPushButton::clicked, this, &TfmAddYY::save);
}

// A helper that composes the length text from two numbers; nothing reaches the draft until
// applyDuration runs.
void TfmAddYY::buildDurationPanel()
{
    pnlDuration = Named(new FloatingPanel(QStringLiteral("    录入用时"), this), QStringLiteral("pnlDuration"),
                        QStringLiteral("录入用时"));
    seHours = Named(new QSpinBox(pnlDuration), QStringLiteral("seHours"), QStringLiteral("小时"));
    seHours->setRange(0, 99);
    seMinutes = Named(new QSpinBox(pnlDuration), QStringLiteral("seMinutes"), QStringLiteral("分钟"));
    seMinutes->setRange(0, 59);
    // The step applies to the arrows; a typed 7 is still accepted.
    seMinutes->setSingleStep(5);
    auto *row = new QHBoxLayout;
    row->addWidget(seHours);
    row->addWidget(new QLabel(QStringLiteral("小时"), pnlDuration));
    row->addWidget(seMinutes);
    row->addWidget(new QLabel(QStringLiteral("分钟"), pnlDuration));
    pnlDuration->body()->addLayout(row);
    auto *hint = new QLabel(QStringLiteral("回车确定指定数字↑"), pnlDuration);
    hint->setStyleSheet(QStringLiteral("color: gray;"));
    pnlDuration->body()->addWidget(hint);
    btnDurationOk = Named(new QPushButton(QStringLiteral("确定"), pnlDuration), QStringLiteral("btnDurationOk"));
    btnDurationOk->setAutoDefault(false);
    pnlDuration->body()->addWidget(btnDurationOk, 0, Qt::AlignRight);
    connect(btnDurationOk, &QPushButton::clicked, this, &TfmAddYY::applyDuration);
}

// Sets up the shared pick panel for this window and keeps pointers to its parts, so the methods
// below work on the panel's own search field and record set, not on copies.
void TfmAddYY::buildPatientPanel()
{
    pnlPatient = new PatientPickPanel(ctx(), this, QStringLiteral("患者姓名"), QStringLiteral("手机"));
    // Here a patient is found by a telephone or mobile number too.
    pnlPatient->setSearchFields(PatientSearchIndex::Initials | PatientSearchIndex::Name | PatientSearchIndex::Tel
                                | PatientSearchIndex::Mobile);
    edtSearch = pnlPatient->edtSearch;
    edtSearch->setPlaceholderText(QStringLiteral("可以输入姓名首拼(每个字的第一个字字母)/姓名/手机/电话!"));
    edtSearch->setToolTip(edtSearch->placeholderText());
    qyPatients = pnlPatient->patients;
    grdPatients = pnlPatient->grid;
    grdPatients->setColumns({GridColumn(QStringLiteral("ID"), QStringLiteral("编号")).wide(60),
                             GridColumn(QStringLiteral("hz_Name"), QStringLiteral("患者姓名")).count().wide(90),
                             GridColumn(QStringLiteral("hz_Tel"), QStringLiteral("电话")).wide(100),
                             GridColumn(QStringLiteral("hz_Moblie"), QStringLiteral("手机")).wide(110),
                             GridColumn(QStringLiteral("hz_sex"), QStringLiteral("性别")).wide(44)});
    grdPatients->setMinimumSize(520, 260);
    btnPatientOk = Named(new QPushButton(QStringLiteral("确定"), pnlPatient), QStringLiteral("btnPatientOk"));
    btnPatientOk->setAutoDefault(false);
    btnNewPatient = Named(new QPushButton(QStringLiteral("新患者登记"), pnlPatient), QStringLiteral("btnNewPatient"));
    btnNewPatient->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnNewPatient);
    buttons->addStretch(1);
    buttons->addWidget(btnPatientOk);
    pnlPatient->body()->addLayout(buttons);
    connect(btnNewPatient, &QPushButton::clicked, this, &TfmAddYY::openNewPatient);

    connect(btnPatientOk, &QPushButton::clicked, this, &TfmAddYY::takePatient);
    // A patient chosen in the panel and the 确定 button take the same path; the ID in the signal is
    // dropped because takePatient reads the current row.
    connect(pnlPatient, &PatientPickPanel::chosen, this, [this](qint64) { takePatient(); });
}

void TfmAddYY::buildNewPatientPanel()
{
    pnlNewPatient = Named(new FloatingPanel(QStringLiteral("    新患者登记"), this), QStringLiteral("pnlNewPatient"),
                          QStringLiteral("新患者登记"));
    auto *form = new QGridLayout;
    edtNewName = Named(new QLineEdit(pnlNewPatient), QStringLiteral("edtNewName"), QStringLiteral("姓名"));
    cbNewSex = Named(new QComboBox(pnlNewPatient), QStringLiteral("cbNewSex"), QStringLiteral("性别"));
    // 男 stands first and is the entry openNewPatient returns to.
    cbNewSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    edtNewMobile = Named(new QLineEdit(pnlNewPatient), QStringLiteral("edtNewMobile"), QStringLiteral("手机"));
    form->addWidget(new QLabel(QStringLiteral("姓名:"), pnlNewPatient), 0, 0);
    form->addWidget(edtNewName, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("性别:"), pnlNewPatient), 1, 0);
    form->addWidget(cbNewSex, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("手机:"), pnlNewPatient), 2, 0);
    form->addWidget(edtNewMobile, 2, 1);
    pnlNewPatient->body()->addLayout(form);
    btnRegister = Named(new QPushButton(QStringLiteral("登记"), pnlNewPatient), QStringLiteral("btnRegister"));
    btnRegister->setAutoDefault(false);
    pnlNewPatient->body()->addWidget(btnRegister, 0, Qt::AlignRight);
    connect(btnRegister, &QPushButton::clicked, this, &TfmAddYY::registerPatient);
}

// The grid reads from a table in memory that showDetail fills. The field names must stay the same
// in the table, in the columns and in showDetail's setValue calls.
void TfmAddYY::buildDetailPanel()
{
    pnlDetail = Named(new FloatingPanel(QStringLiteral("    详细预约"), this), QStringLiteral("pnlDetail"), QStringLiteral("详细预约"));
    mtDetail = MakeMemTable({MemField(QStringLiteral("hz_Name"), ColumnType::Text),
                             MemField(QStringLiteral("Medical_Name"), ColumnType::Text),
                             MemField(QStringLiteral("Reservation_Date"), ColumnType::DateTime),
                             MemField(QStringLiteral("Reservation_Interval"), ColumnType::Text),
                             MemField(QStringLiteral("Reservation_Content"), ColumnType::Memo)},
                            this);
    grdDetail = Named(new GridView(pnlDetail), QStringLiteral("grdDetail"), QStringLiteral("详细预约"));
    grdDetail->setRecordSet(mtDetail);
    grdDetail->setColumns({GridColumn(QStringLiteral("hz_Name"), QStringLiteral("串者")).wide(80),
                           GridColumn(QStringLiteral("Medical_Name"), QStringLiteral("医生")).wide(80),
                           GridColumn(QStringLiteral("Reservation_Date"), QStringLiteral("时间"))
                               .fmt(QStringLiteral("yyyy-MM-dd HH:mm"))
                               .wide(130),
                           GridColumn(QStringLiteral("Reservation_Interval"), QStringLiteral("时长")).wide(80),
                           GridColumn(QStringLiteral("Reservation_Content"), QStringLiteral("内容")).wide(200)});
    grdDetail->setMinimumSize(600, 200);
    pnlDetail->body()->addWidget(grdDetail, 1);
}

void TfmAddYY::openEntry(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmAddYY>(ctx, owner);
}

// The patient is set between creating and running the window, so it opens with them already in the
// draft. The caller gets the result of runModal.
int TfmAddYY::openEntryFor(AppContext &ctx, QWidget *owner, qint64 patientId, const QString &name)
{
    auto *w = create<TfmAddYY>(ctx, owner);
    if (w)
        w->setPatient(patientId, name);
    return runModal(w);
}

// An empty param would open the window for entry, so "|" is passed to keep it in view mode.
void TfmAddYY::openCalendar(AppContext &ctx, QWidget *owner, const QString &param)
{
    TfmBase::openModal<TfmAddYY>(ctx, owner, param.isEmpty() ? QStringLiteral("|") : param);
}

void TfmAddYY::prepare()
{
    showMonth(m_calendar.year(), m_calendar.month());
}

// Changes the sheet to a month, for prepare and for the two boxes. Every cell is reset first,
// since the fill routines skip cells without a day and would leave the old month's text and IDs
// there. The chosen day and the draft stay as they are.
void TfmAddYY::showMonth(int year, int month)
{
    m_calendar = AppointmentCalendar(year, month);
    if (cbYear->currentData().toInt() != year || cbMonth->currentData().toInt() != month) {
        // Without the blockers the boxes would call showMonth again, the first time with the new
        // year and the old month.
        const QSignalBlocker by(cbYear), bm(cbMonth);
        cbYear->setCurrentIndex(cbYear->findData(year));
        cbMonth->setCurrentIndex(month - 1);
    }
    pnlCalendar->setBackgroundText(m_calendar.backgroundText());
    for (DayCell *c : m_cells) {
        c->date = m_calendar.dateInCell(c->cell());
        c->ids.clear();
        c->label->clear();
        c->setToolTip({});
        c->setCursor(Qt::ArrowCursor);
        setMark(c, {});
    }
    // The list belongs to a cell of the month being left.
    pnlDetail->hide();
    if (m_viewMode)
        fillViewCells();
    else
        fillEntryCells();
}

// Days before today stay visible with a hint but get no hand cursor, matching chooseCell, which
// ignores them.
void TfmAddYY::fillEntryCells()
{
    const QDate today = ctx().clock.today();
    for (DayCell *c : m_cells) {
        if (!c->date.isValid())
            continue;
        c->label->setText(QString::number(c->date.day()));
        c->setToolTip(AppointmentCalendar::dayHint(c->date, today));
        if (AppointmentCalendar::dayOpen(c->date, today))
            c->setCursor(Qt::PointingHandCursor);
        else
            c->label->setStyleSheet(QStringLiteral("color: #a0a0a0;"));
        if (c->date == today)
            setMark(c, QStringLiteral("today"));
    }
    // The doctors are read once, with the first month shown, so turning to another month keeps the
    // selected one.
    if (cbDoctor->count() == 0)
        fillDoctors();
}

void TfmAddYY::fillDoctors()
{
    // The first item added to an empty box becomes current, and the signal would put that doctor
    // into the draft unasked. With signals blocked the box ends without a selection and the draft
    // keeps doctor 0.
    const QSignalBlocker block(cbDoctor);
    for (const Doctor &d : Doctors::all(ctx().db))
        cbDoctor->addItem(d.name, d.id);
    cbDoctor->setCurrentIndex(-1);
}

void TfmAddYY::fillViewCells()
{
    const QDate today = ctx().clock.today();
    // The month is fetched in one call and shared out by date, not asked for cell by cell.
    const QMap<QDate, std::vector<Appointment>> days = m_book.month(m_calendar.year(), m_calendar.month());
    for (DayCell *c : m_cells) {
        if (!c->date.isValid())
            continue;
        QString text = QString::number(c->date.day());
        const auto it = days.constFind(c->date);
        if (it != days.cend() && !it->empty()) {
            QStringList names;
            for (const Appointment &a : *it) {
                names << a.patient;
                // The IDs kept here are what a click on the cell passes to showDetail.
                c->ids << a.id;
            }
            // A busy day would spill out of its cell: the first names and the count,
            // every name in the hint and the detail list.
            constexpr int kLines = 3;
            // Three names are all shown; of five, the first two and then …等5人, so at most three
            // lines stand under the day number.
            const QStringList shown = names.size() <= kLines
                                          ? names
                                          : names.mid(0, kLines - 1) << QStringLiteral("…等%1人").arg(names.size());
            text += u'\n' + shown.join(u'\n');
            c->setToolTip(names.join(u'\n'));
            c->setCursor(Qt::PointingHandCursor);
            // Today counts as coming when it has appointments; the today mark is left for a day
            // without any.
            setMark(c, c->date >= today ? QStringLiteral("coming") : QStringLiteral("past"));
        } else if (c->date == today) {
            setMark(c, QStringLiteral("today"));
        }
        c->label->setStyleSheet({});
        c->label->setText(text);
    }
}

// The one handler for clicks on the sheet. Cells without a day, days without appointments when
// viewing, and past days when booking do nothing.
void TfmAddYY::chooseCell(int cell)
{
    if (cell < 1 || cell > m_cells.size())
        return;
    DayCell *c = m_cells.at(cell - 1);
    if (!c->date.isValid())
        return;
    if (m_viewMode) {
        if (!c->ids.isEmpty())
            showDetail(c->ids);
        return;
    }
    if (!AppointmentCalendar::dayOpen(c->date, ctx().clock.today()))
        return;
    if (m_day != c->date) {
        // Another day: a start chosen for the old one no longer holds.
        m_day = c->date;
        m_draft.at = {};
        edtDate->clear();
    }
    lblDay->setText(AppointmentCalendar::dayText(m_day));
    // Read again on each click, even for the same day, so the list shows bookings made in the
    // meantime.
    showDoctorDay();
    pnlTime->popUp(rect(), Qt::AlignRight | Qt::AlignVCenter);
    pnlTime->raise();
}

// The draft changes only when the start is accepted. At 10:15 today, 9:30 brings the warning and
// an earlier choice stays; a day that has passed since the panel opened is refused without a
// message.
void TfmAddYY::chooseStart(const QTime &start)
{
    const AppointmentCalendar::Start s = AppointmentCalendar::checkStart(m_day, start, ctx().clock.now());
    if (!s.accepted()) {
        if (!s.refusal.isEmpty())
            ctx().prompter.MsgWarn(s.refusal);
        return;
    }
    m_draft.at = s.at;
    // Gives a text such as 2010-6-30 9:30; the draft keeps the real date and time.
    edtDate->setText(AppointmentCalendar::dayText(m_day) + u' ' + AppointmentCalendar::startText(start));
}

// Called when the doctor changes or a day is clicked, in either order; until both are known the
// list stays empty under the plain heading.
void TfmAddYY::showDoctorDay()
{
    // Emptied before the read, so a failed one leaves no rows of another doctor or day.
    lstDoctorDay->clear();
    if (m_draft.doctorId <= 0 || !m_day.isValid()) {
        lblDoctorDay->setText(QStringLiteral("该医生当日预约:"));
        return;
    }
    runGuarded(ctx().prompter, [&] {
        const std::vector<Appointment> day = m_book.doctorDay(m_draft.doctorId, m_day);
        // The count includes cancelled and missed bookings, which are listed below with their
        // status.
        lblDoctorDay->setText(QStringLiteral("该医生当日预约: %1 个").arg(day.size()));
        for (const Appointment &a : day) {
            QString line = a.at.toString(QStringLiteral("H:mm")) + u' ' + a.patient;
            if (!a.interval.trimmed().isEmpty())
                line += QStringLiteral(" (") + a.interval.trimmed() + u')';
            // A cancelled or missed booking no longer holds its time: say so, or the slot looks taken.
            if (a.status != AppointmentStatus::Booked)
                line += QStringLiteral(" [") + AppointmentStatus::name(a.status) + u']';
            lstDoctorDay->addItem(line);
        }
    });
}

void TfmAddYY::openDuration()
{
    pnlDuration->popUp(rect());
    pnlDuration->raise();
    seHours->setFocus();
}

// Setting the text fires textChanged, which puts it into m_draft.interval; 1 and 30 give 1小时30分钟.
// It replaces whatever was typed in the field.
void TfmAddYY::applyDuration()
{
    edtInterval->setText(AppointmentCalendar::durationText(seHours->value(), seMinutes->value()));
    pnlDuration->hide();
}

void TfmAddYY::openPatientSearch()
{
    pnlPatient->open();
}

// The button also leads here when no row is selected or the list is not open; the panel then stays
// open for another try.
void TfmAddYY::takePatient()
{
    if (!qyPatients->isOpen() || qyPatients->currentRow() < 0)
        return;
    setPatient(qyPatients->currentId(), qyPatients->value(QStringLiteral("hz_Name")).toString());
    pnlPatient->hide();
}

// Puts a patient into the draft, whether picked, newly registered or handed over by openEntryFor.
// The box holds just this one patient, and no handler follows its changes, so the ID has to be
// stored in the draft here.
void TfmAddYY::setPatient(qint64 id, const QString &name)
{
    cbPatient->clear();
    cbPatient->addItem(name, id);
    cbPatient->setCurrentIndex(0);
    m_draft.patientId = id;
}

void TfmAddYY::openNewPatient()
{
    // The search text becomes the first proposal for the name, so a name that was not found need
    // not be typed twice.
    edtNewName->setText(edtSearch->text().trimmed());
    edtNewMobile->clear();
    cbNewSex->setCurrentIndex(0);
    pnlNewPatient->popUp(rect());
    pnlNewPatient->raise();
    edtNewName->setFocus();
}

// Returns true only when the patient is stored and taken into the draft. On each failure the panel
// stays open with what was entered.
bool TfmAddYY::registerPatient()
{
    // Adding a patient needs what the patient record window needs.
    const Rights::Five rights = CheckModuleAuthority(ctx(), PatientRecord::kProgram);
    // A missing run right ends here without a message of its own, a missing append right with one.
    if (!rights.run)
        return false;
    if (!rights.append) {
        ctx().prompter.MsgWarn(TfmBaseChildBrowse::kNoAppend);
        return false;
    }
    BookingPatients::Result r;
    try {
        r = BookingPatients::registerPatient(ctx(), {edtNewName->text(), cbNewSex->currentText(), edtNewMobile->text()});
    } catch (const DbError &e) {
        ctx().prompter.MsgWarn(QStringLiteral("保存发生错误!") + e.message());
        return false;
    }
    if (!r.refusal.isEmpty()) {
        ctx().prompter.MsgWarn(r.refusal);
        edtNewName->setFocus();
        return false;
    }
    // Trimmed just as BookingPatients stores it, so the box shows the stored name.
    setPatient(r.id, edtNewName->text().trimmed());
    // The search list is read again next time, with the new patient in it.
    qyPatients->close();
    pnlNewPatient->hide();
    // The search panel goes too, since the new patient is already chosen.
    pnlPatient->hide();
    return true;
}

// Reads the appointments again by ID, so the list shows them as they are now, not as they were
// when the month was drawn.
void TfmAddYY::showDetail(const QList<qint64> &ids)
{
    // The rows of the cell shown before are removed from the end until none is left.
    while (!mtDetail->isEmpty()) {
        mtDetail->last();
        mtDetail->deleteCurrent();
    }
    // After a failed read the panel is not opened; rows already added stay until the next call
    // clears them.
    if (!runGuarded(ctx().prompter, [&] {
        for (const Appointment &a : m_book.byIds(ids)) {
            mtDetail->append();
            mtDetail->setValue(QStringLiteral("hz_Name"), a.patient);
            mtDetail->setValue(QStringLiteral("Medical_Name"), a.doctor);
            mtDetail->setValue(QStringLiteral("Reservation_Date"), a.at);
            mtDetail->setValue(QStringLiteral("Reservation_Interval"), a.interval);
            mtDetail->setValue(QStringLiteral("Reservation_Content"), a.content);
            mtDetail->post();
        }
    }))
        return;
    // Posting leaves the cursor on the row added last; the list should open at the top.
    mtDetail->first();
    pnlDetail->popUp(rect());
    pnlDetail->raise();
}

// Checks the draft, warns about clashes, stores it and closes the window. When it returns false
// the window stays open and the draft is unchanged, so the user can correct it and save again.
bool TfmAddYY::save()
{
    if (!m_draft.complete()) {
        ctx().prompter.MsgWarn(AppointmentBook::kRequired);
        return false;
    }
    // The window may have stood open while the chosen start went by.
    const QDateTime now = ctx().clock.now();
    // The same now serves this check and the stored audit columns. A start equal to now passes.
    if (m_draft.at < now) {
        ctx().prompter.MsgWarn(AppointmentCalendar::pastTimeMessage(now));
        return false;
    }
    // Both the clash query and the booking can throw, so a failed query also keeps the booking
    // from being stored.
    try {
        // Booking stays possible over another appointment of the doctor; the desk is told.
        const std::vector<Appointment> clashes =
            m_book.clashes(m_draft.doctorId, m_draft.at, m_draft.minutes > 0 ? m_draft.minutes : AppointmentBook::minutesOf(m_draft.interval));
        // Only a warning: the booking goes on once the message returns. A length text of 1小时30分钟
        // is checked as 90 minutes, one that reads as none as the default 30.
        if (!clashes.empty())
            ctx().prompter.MsgWarn(AppointmentBook::clashMessage(clashes));
        m_book.book(m_draft, ctx().login, now);
    } catch (const DbError &e) {
        ctx().prompter.MsgWarn(QStringLiteral("保存发生错误!") + e.message());
        return false;
    }
    ctx().prompter.MsgWarn(QStringLiteral("数据已经成功保存!"));
    // The window enters one booking and then closes.
    accept();
    return true;
}
