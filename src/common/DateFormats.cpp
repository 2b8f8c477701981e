/*
 * Turns dates, times and ages into display text, giving an empty text for an invalid value, and
 * sets the default locale.
 */
#include "common/DateFormats.h"

#include <QLocale>

namespace DateFormats {

QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(kDate) : QString();
}

int ageOn(const QDate &birthday, const QDate &day)
{
    if (!birthday.isValid() || !day.isValid() || birthday > day)
        return -1;
    int years = day.year() - birthday.year();
    // Born 2020-05-20, on 2026-05-19: the years differ by 6, the month is equal and 19 < 20, so
    // the age is 5. A 29 February birthday still loses the year on 28 February.
    if (day.month() < birthday.month() || (day.month() == birthday.month() && day.day() < birthday.day()))
        --years;
    return years;
}

QString ageText(const QDate &birthday, const QDate &day)
{
    const int years = ageOn(birthday, day);
    return years < 0 ? QString() : QStringLiteral("%1岁").arg(years);
}

QString timeText(const QTime &t)
{
    return t.isValid() ? t.toString(kTime) : QString();
}

QString dateTimeText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(kDateTime) : QString();
}

void install()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

} // namespace DateFormats
