/*
 * Turns one month into the 42 numbered cells of the booking sheet and decides which starts may
 * still be booked. The sheet part works on the month given to the constructor, while the texts,
 * start times and checks are static and take today or now from the caller, so no clock is read
 * here.
 */
#include "appointments/AppointmentCalendar.h"

#include "common/DateFormats.h"

AppointmentCalendar::AppointmentCalendar(int year, int month) : m_year(year), m_month(month), m_first(year, month, 1) {}

int AppointmentCalendar::dayInCell(int cell) const
{
    if (!isValid())
        return 0;
    // June 2010 begins on a Tuesday (weekday 2), so cell 3 gives day 1 and cell 2 gives 0.
    const int day = cell - firstWeekday();
    return day >= 1 && day <= daysInMonth() ? day : 0;
}

QDate AppointmentCalendar::dateInCell(int cell) const
{
    const int day = dayInCell(cell);
    return day ? QDate(m_year, m_month, day) : QDate();
}

QString AppointmentCalendar::backgroundText() const
{
    return QString::number(m_year) + QStringLiteral("年\n") + QString::number(m_month) + QStringLiteral("月");
}

QString AppointmentCalendar::dayHint(const QDate &day, const QDate &today)
{
    if (!dayOpen(day, today))
        return QStringLiteral("该天已经成为过去式!");
    return DateFormats::dateText(day) + QStringLiteral("\n单击可设置具体时间!");
}

QString AppointmentCalendar::dayText(const QDate &day)
{
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

QList<QTime> AppointmentCalendar::startTimes()
{
    QList<QTime> out;
    // Counts to 34 instead of comparing with a last time, because QTime wraps at midnight: 23:30
    // plus 30 minutes is 0:00.
    for (QTime t(7, 0); out.size() < 34; t = t.addSecs(30 * 60))
        out << t;
    return out;
}

QString AppointmentCalendar::startText(const QTime &t)
{
    return t.toString(QStringLiteral("H:mm"));
}

AppointmentCalendar::Start AppointmentCalendar::checkStart(const QDate &day, const QTime &start, const QDateTime &now)
{
    Start s;
    if (!day.isValid() || !start.isValid() || !dayOpen(day, now.date()))
        return s; // a past day cannot be chosen at all: nothing to say
    const QDateTime at(day, start);
    // A start equal to now is still accepted.
    if (at < now) {
        s.refusal = pastTimeMessage(now);
        return s;
    }
    s.at = at;
    return s;
}

QString AppointmentCalendar::pastTimeMessage(const QDateTime &now)
{
    return QStringLiteral("请指定大于系统当前时间![") + DateFormats::timeText(now.time()) + u']';
}

QString AppointmentCalendar::durationText(int hours, int minutes)
{
    return QString::number(hours) + QStringLiteral("小时") + QString::number(minutes) + QStringLiteral("分钟");
}
