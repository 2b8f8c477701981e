/*
 * Shows one doctor's appointments as coloured blocks on a time grid, for a single day or a week,
 * and lets the user pick one to change its status or move it. Changes of doctor, date or view end
 * in reload(), which queries the span, has DoctorDays lay the rows out in days and lanes, and
 * hands the blocks to the grid widget. The widget paints them and reports a click through the
 * onPicked callback, which leads to select(). The selection is kept as an appointment id, not a
 * position, so it can be found again after a reload has replaced the blocks.
 */
#include "appointments/TfmDoctorDay.h"

#include "appointments/AppointmentActions.h"
#include "appointments/TfmAddYY.h"
#include "common/WindowRoutines.h"
#include "data/Database.h"
#include "catalogues/Doctors.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kTimeWidth = 48;  // the hour captions on the left
constexpr int kHeadHeight = 24; // the day captions on top
constexpr int kHourHeight = 60; // a pixel a minute

// The default branch covers the remaining values, so a status without a case of its own is still
// painted.
QColor statusColour(int status)
{
    switch (status) {
    case AppointmentStatus::Arrived:
        return QColor(0xff, 0xf0, 0xa8);
    case AppointmentStatus::InTreatment:
        return QColor(0xff, 0xd0, 0x90);
    case AppointmentStatus::Done:
        return QColor(0xc8, 0xec, 0xc0);
    case AppointmentStatus::NoShow:
        return QColor(0xe8, 0xc8, 0xc8);
    case AppointmentStatus::Cancelled:
        return QColor(0xdc, 0xdc, 0xdc);
    default:
        return QColor(0xc8, 0xdc, 0xf8);
    }
}

} // namespace

DayBlocksView::DayBlocksView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dayBlocks"));
    setAccessibleName(QStringLiteral("医生日程"));
    // paintEvent() draws lines, captions and blocks but no background, so the white has to come
    // from the palette with auto-fill on.
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    setMinimumSize(kTimeWidth + 300, kHeadHeight + 10 * kHourHeight);
}

// Replaces what is shown. The hour range is taken from the new blocks, so the grid can grow or
// shrink with each load; 8 to 18 would give a minimum height of 24 + 10 * 60 + 1 = 625. The extra
// pixel makes room for the closing hour line.
void DayBlocksView::setBlocks(std::vector<DayBlock> blocks, const QDate &first, int days)
{
    m_blocks = std::move(blocks);
    m_first = first;
    // At least one day, because dayWidth() divides by this.
    m_days = qMax(1, days);
    const auto [from, to] = DoctorDays::hours(m_blocks);
    m_fromHour = from;
    m_toHour = to;
    setMinimumHeight(kHeadHeight + (m_toHour - m_fromHour) * kHourHeight + 1);
    update();
}

int DayBlocksView::dayWidth() const
{
    return qMax(40, (width() - kTimeWidth) / m_days);
}

// Turns day, lane and time into pixels; painting and hit testing both use it, so they agree. With
// a grid from 8:00, one day 1000 wide and two lanes, a 45-minute appointment at 9:30 in lane 1
// gets y = 24 + 90 = 114, height 45, lane width 996 / 2 = 498, x = 48 + 2 + 498 = 548 and width
// 496.
QRect DayBlocksView::blockRect(const DayBlock &b) const
{
    const Appointment &a = b.appointment;
    const int minutesFrom = (a.at.time().hour() - m_fromHour) * 60 + a.at.time().minute();
    // An appointment running past the last hour shown is cut off at the grid's end.
    const int minutes = qMin(a.length(), (m_toHour - m_fromHour) * 60 - minutesFrom);
    const int laneWidth = (dayWidth() - 4) / qMax(1, b.lanes);
    const int x = kTimeWidth + b.day * dayWidth() + 2 + b.lane * laneWidth;
    const int y = kHeadHeight + minutesFrom * kHourHeight / 60;
    // Very short appointments are drawn at least 14 pixels high, so a 5-minute one takes more room
    // than its time.
    return QRect(x, y, laneWidth - 2, qMax(14, minutes * kHourHeight / 60));
}

// Index of the first block containing the point, or -1 when there is none. Where rectangles meet
// because of the minimum height, the lower index wins.
int DayBlocksView::blockAt(const QPoint &p) const
{
    for (size_t i = 0; i < m_blocks.size(); ++i)
        if (blockRect(m_blocks[i]).contains(p))
            return int(i);
    return -1;
}

void DayBlocksView::setSelected(qint64 id)
{
    m_selected = id;
    update();
}

void DayBlocksView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = dayWidth();
    p.setPen(QColor(0xd8, 0xd8, 0xd8));
    for (int h = m_fromHour; h <= m_toHour; ++h) {
        const int y = kHeadHeight + (h - m_fromHour) * kHourHeight;
        p.drawLine(kTimeWidth, y, kTimeWidth + m_days * w, y);
        p.setPen(Qt::darkGray);
        // The last line only closes the grid; no hour begins there, so it gets no caption.
        if (h < m_toHour)
            p.drawText(QRect(0, y, kTimeWidth - 4, 16), Qt::AlignRight | Qt::AlignTop, QStringLiteral("%1:00").arg(h));
        p.setPen(QColor(0xd8, 0xd8, 0xd8));
    }
    for (int d = 0; d <= m_days; ++d)
        p.drawLine(kTimeWidth + d * w, 0, kTimeWidth + d * w, kHeadHeight + (m_toHour - m_fromHour) * kHourHeight);
    p.setPen(Qt::black);
    for (int d = 0; d < m_days; ++d) {
        const QDate day = m_first.addDays(d);
        p.drawText(QRect(kTimeWidth + d * w, 0, w, kHeadHeight), Qt::AlignCenter,
                   day.toString(QStringLiteral("MM-dd ")) + QLocale(QLocale::Chinese).dayName(day.dayOfWeek(), QLocale::ShortFormat));
    }
    for (const DayBlock &b : m_blocks) {
        const QRect r = blockRect(b);
        const Appointment &a = b.appointment;
        p.fillRect(r, statusColour(a.status));
        QPen frame(b.overlaps ? QColor(0xd0, 0x20, 0x20) : QColor(0x70, 0x90, 0xb8), b.overlaps ? 2 : 1);
        // Selection takes precedence over the red overlap frame, so a selected clash shows black.
        if (a.id == m_selected)
            frame = QPen(Qt::black, 3);
        p.setPen(frame);
        // drawRect() paints one pixel beyond the given width and height; the adjustment keeps the
        // frame inside the filled area.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        const QString text = QStringLiteral("%1-%2 %3 [%4]\n%5")
                                 .arg(a.at.toString(QStringLiteral("H:mm")), a.end().toString(QStringLiteral("H:mm")), a.patient,
                                      AppointmentStatus::name(a.status), a.content);
        p.drawText(r.adjusted(3, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
}

void DayBlocksView::mousePressEvent(QMouseEvent *event)
{
    const int i = blockAt(event->position().toPoint());
    // A click on empty grid calls nothing, so the current selection stays.
    if (i >= 0 && onPicked)
        onPicked(m_blocks[size_t(i)].appointment.id);
    QWidget::mousePressEvent(event);
}

TfmDoctorDay::TfmDoctorDay(AppContext &ctx, QWidget *owner) : TfmBaseChild(ctx, owner)
{
    setObjectName(QStringLiteral("fmDoctorDay"));
    setWindowTitle(kTitle);
    resize(1100, 720);
    auto *lay = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("医生:"), this));
    cbDoctor = Named(new QComboBox(this), QStringLiteral("cbDoctor"), QStringLiteral("医生"));
    cbDoctor->setMinimumWidth(120);
    top->addWidget(cbDoctor);
    auto button = [&](const char *name, const QString &caption, const QString &accessible) {
        auto *b = Named(new QPushButton(caption, this), QString::fromLatin1(name), accessible);
        // In a dialog push buttons are auto-default, and Enter in another field could press one of
        // them.
        b->setAutoDefault(false);
        top->addWidget(b);
        return b;
    };
    btnPrev = button("btnPrev", QStringLiteral("◀"), QStringLiteral("上一天"));
    dtDay = Named(new QDateEdit(ctx.clock.today(), this), QStringLiteral("dtDay"), QStringLiteral("日期"));
    dtDay->setCalendarPopup(true);
    dtDay->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    top->addWidget(dtDay);
    btnNext = button("btnNext", QStringLiteral("▶"), QStringLiteral("下一天"));
    btnToday = button("btnToday", QStringLiteral("今天"), QStringLiteral("今天"));
    top->addSpacing(16);
    btnDay = button("btnDay", QStringLiteral("日"), QStringLiteral("日视图"));
    btnWeek = button("btnWeek", QStringLiteral("周"), QStringLiteral("周视图"));
    // The group is exclusive by default, so checking one view button unchecks the other, also when
    // setWeek() is called from code.
    auto *group = new QButtonGroup(this);
    for (QPushButton *b : {btnDay, btnWeek}) {
        b->setCheckable(true);
        group->addButton(b);
    }
    btnDay->setChecked(true);
    top->addSpacing(16);
    lblSummary = Named(new QLabel(this), QStringLiteral("lblSummary"), QStringLiteral("预约数"));
    top->addWidget(lblSummary);
    top->addStretch();
    lay->addLayout(top);

    scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollBlocks"));
    // The grid fills the viewport when there is room; once its minimum height is larger, the area
    // scrolls.
    scroll->setWidgetResizable(true);
    blocksView = new DayBlocksView(scroll);
    scroll->setWidget(blocksView);
    lay->addWidget(scroll, 1);

    auto *bottom = new QHBoxLayout;
    lblSelected = Named(new QLabel(this), QStringLiteral("lblSelected"), QStringLiteral("当前预约"));
    bottom->addWidget(lblSelected, 1);
    cbStatus = Named(new QComboBox(this), QStringLiteral("cbStatus"), QStringLiteral("预约状态"));
    cbStatus->addItems(AppointmentStatus::names());
    bottom->addWidget(cbStatus);
    auto bottomButton = [&](const char *name, const QString &caption) {
        auto *b = Named(new QPushButton(caption, this), QString::fromLatin1(name));
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    btnSetStatus = bottomButton("btnSetStatus", QStringLiteral("设置状态"));
    btnMove = bottomButton("btnMove", QStringLiteral("改约"));
    btnBook = bottomButton("btnBook", QStringLiteral("登记预约"));
    lay->addLayout(bottom);

    // CanEdit is passed as a function, so the panel gets its value at the time of asking, not the
    // one during construction.
    pnlMove = new AppointmentMovePanel(ctx, [this] { return CanEdit; }, this);

    connect(cbDoctor, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(dtDay, &QDateEdit::dateChanged, this, [this] { reload(); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { step(-1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { step(1); });
    // Here ctx alone would mean the constructor's parameter, which the lambda does not capture;
    // this->ctx() reaches the form's own accessor.
    connect(btnToday, &QPushButton::clicked, this, [this] { setDay(this->ctx().clock.today()); });
    connect(btnDay, &QPushButton::clicked, this, [this] { setWeek(false); });
    connect(btnWeek, &QPushButton::clicked, this, [this] { setWeek(true); });
    // The list index is used as the status number, so AppointmentStatus::names() must be in the
    // order of the status values. select() relies on the same order.
    connect(btnSetStatus, &QPushButton::clicked, this, [this] { setCurrentStatus(cbStatus->currentIndex()); });
    connect(btnMove, &QPushButton::clicked, this, &TfmDoctorDay::openMovePanel);
    connect(btnBook, &QPushButton::clicked, this, [this] {
        if (TfmBase::openModal<TfmAddYY>(this->ctx(), this) == QDialog::Accepted)
            reload();
    });
    connect(pnlMove, &AppointmentMovePanel::moved, this, &TfmDoctorDay::reload);
    blocksView->onPicked = [this](qint64 id) { select(id); };
}

void TfmDoctorDay::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmDoctorDay>(ctx, owner);
}

void TfmDoctorDay::prepare()
{
    // The first item added to an empty combo box becomes current and would trigger a reload while
    // the list is still filling. With signals blocked, the single reload below runs once the list
    // is complete, for the first doctor.
    const QSignalBlocker block(cbDoctor);
    for (const Doctor &d : Doctors::all(ctx().db))
        cbDoctor->addItem(d.name, d.id);
    reload();
}

// With signals blocked the explicit reload is the only one, and it runs even if the doctor was
// already chosen. An id not in the list gives index -1, hence no current doctor and an empty grid.
void TfmDoctorDay::setDoctor(qint64 doctor)
{
    const QSignalBlocker block(cbDoctor);
    cbDoctor->setCurrentIndex(cbDoctor->findData(doctor));
    reload();
}

void TfmDoctorDay::setDay(const QDate &day)
{
    const QSignalBlocker block(dtDay);
    dtDay->setDate(day);
    reload();
}

void TfmDoctorDay::setWeek(bool week)
{
    m_week = week;
    (week ? btnWeek : btnDay)->setChecked(true);
    btnPrev->setAccessibleName(week ? QStringLiteral("上一周") : QStringLiteral("上一天"));
    btnNext->setAccessibleName(week ? QStringLiteral("下一周") : QStringLiteral("下一天"));
    reload();
}

void TfmDoctorDay::step(int direction)
{
    // Moves by the length of the view: from the 12th, one step forward is the 13th in the day view
    // and the 19th in the week view.
    setDay(dtDay->date().addDays(direction * (m_week ? 7 : 1)));
}

// Rebuilds summary, grid and selection from the database. Without a doctor no query is made; if
// the query fails, the message is shown and the rows stay empty, so the old blocks do not linger
// under a new heading.
void TfmDoctorDay::reload()
{
    const QDate first = m_week ? DoctorDays::weekStart(dtDay->date()) : dtDay->date();
    const int days = m_week ? 7 : 1;
    std::vector<Appointment> rows;
    const QVariant doctor = cbDoctor->currentData();
    if (doctor.isValid()) {
        try {
            rows = ctx().db.service<AppointmentBook>().doctorSpan(doctor.toLongLong(), AppointmentBook::dayStart(first),
                                                                  AppointmentBook::dayStart(first.addDays(days)));
        } catch (const DbError &e) {
            ctx().prompter.ShowError(e.message());
        }
    }
    std::vector<DayBlock> blocks = DoctorDays::layout(rows, first, days);
    const auto overlapping = std::count_if(blocks.begin(), blocks.end(), [](const DayBlock &b) { return b.overlaps; });
    lblSummary->setText(overlapping > 0 ? QStringLiteral("共 %1 个预约, %2 个时间重叠").arg(blocks.size()).arg(overlapping)
                                        : QStringLiteral("共 %1 个预约").arg(blocks.size()));
    // The vector is moved away here, so the counts for the summary have to be taken before.
    blocksView->setBlocks(std::move(blocks), first, days);
    // Selecting the same id again, now among the new blocks, refreshes its caption and status, or
    // clears the selection if the appointment is no longer in the span.
    select(m_selected);
}

// Null when nothing is selected. The pointer leads into the current block list, which reload()
// replaces, so don't keep it across a reload.
const Appointment *TfmDoctorDay::selectedAppointment() const
{
    for (const DayBlock &b : blocks())
        if (b.appointment.id == m_selected)
            return &b.appointment;
    return nullptr;
}

void TfmDoctorDay::select(qint64 appointment)
{
    m_selected = appointment;
    const Appointment *a = selectedAppointment();
    // An id that is not on show becomes 0, the value for no selection, so later actions can't
    // apply to an appointment the user no longer sees.
    if (!a)
        m_selected = 0;
    blocksView->setSelected(m_selected);
    lblSelected->setText(a ? QStringLiteral("%1 %2 %3 (%4)").arg(a->at.toString(QStringLiteral("yyyy-MM-dd H:mm")), a->patient,
                                                               a->content, AppointmentStatus::name(a->status))
                           : QString());
    if (a)
        cbStatus->setCurrentIndex(a->status);
}

// False means the action reported no change, and the grid is left as it is. After success the
// reload brings in the new colour and caption.
bool TfmDoctorDay::setCurrentStatus(int status)
{
    if (!AppointmentActions::setStatus(ctx(), CanEdit, m_selected, status))
        return false;
    reload();
    return true;
}

// Without a selection the panel receives id 0, a null time and doctor 0, and its answer is
// returned. The grid is not reloaded here but when the panel emits moved.
bool TfmDoctorDay::openMovePanel()
{
    const Appointment *a = selectedAppointment();
    return pnlMove->openFor(m_selected, a ? a->at : QDateTime(), a ? a->doctorId : 0);
}
