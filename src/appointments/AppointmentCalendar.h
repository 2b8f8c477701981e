#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

// The month sheet of the booking window and the rules for what may be booked.
// Cells are numbered 1 … 42 row by row from the top left under a header that
// starts on Sunday; day d of the month sits in cell d + w, where w is the
// weekday of the 1st with Monday = 1 … Sunday = 7 (so a month starting on a
// Sunday leaves the first row empty).
class AppointmentCalendar {
public:
    static constexpr int kCells = 42;
    static constexpr int kFirstYear = 1901;
    static constexpr int kLastYear = 2050;

    AppointmentCalendar(int year, int month);

    int year() const { return m_year; }
    int month() const { return m_month; }
    bool isValid() const { return m_first.isValid(); }
    int firstWeekday() const { return m_first.dayOfWeek(); } // Monday = 1 … Sunday = 7
    int daysInMonth() const { return m_first.daysInMonth(); }
    int cellOfDay(int day) const { return day + firstWeekday(); }
    // The day shown in a cell (1 … 42), 0 when the cell holds none.
    int dayInCell(int cell) const;
    QDate dateInCell(int cell) const;
    // The faint background text: "2010年\n6月".
    QString backgroundText() const;

    // A day can be booked from today on.
    static bool dayOpen(const QDate &day, const QDate &today) { return day >= today; }
    // The cell's hint in the booking window.
    static QString dayHint(const QDate &day, const QDate &today);
    // The date as the time panel shows it: "2010-6-30", without leading zeros.
    static QString dayText(const QDate &day);

    // The 34 half-hour start times "7:00" … "23:30".
    static QList<QTime> startTimes();
    static QString startText(const QTime &t); // "9:30"

    // The start of an appointment on day at a start time, or the refusal to
    // show: a day already past, or a time already past today.
    struct Start {
        QDateTime at;    // valid when accepted
        QString refusal; // the message, when refused with one
        bool accepted() const { return at.isValid(); }
    };
    static Start checkStart(const QDate &day, const QTime &start, const QDateTime &now);
    // "请指定大于系统当前时间![10:30:00 ]"
    static QString pastTimeMessage(const QDateTime &now);

    // The duration helper's text: "1小时30分钟".
    static QString durationText(int hours, int minutes);

private:
    int m_year;
    int m_month;
    QDate m_first;
};
