/*
 * Feeds a three-column table model with the current day's appointments. The book's change signal
 * and a timer both lead to poll(), which compares the day and a stamp with those kept from the
 * last read and calls reload() only on a difference. Rows, stamp and day are replaced together
 * inside a model reset, and reloaded() follows even when the read failed.
 */
#include "appointments/TodayAppointments.h"

#include "common/Clock.h"
#include "data/Database.h"

#include <QTimer>

TodayAppointments::TodayAppointments(Database &db, Clock &clock, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_clock(clock), m_book(&db.service<AppointmentBook>()),
      m_timer(new QTimer(this))
{
    // A DbError is caught inside the slot because Qt does not support exceptions passing through
    // signal delivery.
    connect(m_book, &AppointmentBook::changed, this, [this] {
        try {
            poll();
        } catch (const DbError &) {
        }
    });
    connect(m_timer, &QTimer::timeout, this, [this] {
        try {
            poll();
        } catch (const DbError &) {
        }
    });
}

QDateTime TodayAppointments::from() const
{
    return AppointmentBook::dayStart(m_clock.today());
}

QDateTime TodayAppointments::to() const
{
    return AppointmentBook::dayStart(m_clock.today().addDays(1));
}

void TodayAppointments::reload()
{
    beginResetModel();
    m_rows.clear();
    m_stamp.clear();
    m_day = m_clock.today();
    try {
        // The stamp first: a booking made between the two reads shows at the next poll.
        m_stamp = m_book->stamp(from(), to());
        m_rows = m_book->between(from(), to());
    } catch (const DbError &) {
        // The reset is closed before rethrowing, or attached views would stay in mid-reset. The
        // emptied stamp makes the next poll() read again.
        m_rows.clear();
        m_stamp.clear();
        endResetModel();
        emit reloaded();
        throw;
    }
    endResetModel();
    emit reloaded();
}

bool TodayAppointments::poll()
{
    // The day is compared first, so a turned day or an empty stamp goes straight to reload()
    // without a stamp query. If that query throws, the old rows stay.
    if (m_day == m_clock.today() && !m_stamp.isEmpty() && m_book->stamp(from(), to()) == m_stamp)
        return false;
    reload();
    return true;
}

void TodayAppointments::startPolling(int ms)
{
    if (ms <= 0) {
        m_timer->stop();
        return;
    }
    m_timer->start(ms);
}

int TodayAppointments::pollInterval() const
{
    // A stopped QTimer keeps its last interval, hence the isActive() test.
    return m_timer->isActive() ? m_timer->interval() : 0;
}

int TodayAppointments::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TodayAppointments::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TodayAppointments::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    const Appointment &a = m_rows.at(size_t(index.row()));
    switch (index.column()) {
    case 0:
        return a.patient;
    case 1:
        return timeText(a.at);
    default:
        return AppointmentStatus::name(a.status);
    }
}

QVariant TodayAppointments::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList captions{QStringLiteral("患者"), QStringLiteral("预约时间"), QStringLiteral("状态")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= captions.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return captions.at(section);
}
