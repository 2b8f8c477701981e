#include "common/DateFormats.h"

#include <QLocale>

namespace DateFormats {

QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(kDate) : QString();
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
