#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The program's own date and time texts. Dates print as "yyyy-MM-dd " with one
// trailing blank wherever no other format is asked for.
namespace DateFormats {

inline const QString kDate = QStringLiteral("yyyy-MM-dd ");
inline const QString kTime = QStringLiteral("HH:mm:ss ");
inline const QString kDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
inline const QString kAm = QStringLiteral("上午 ");
inline const QString kPm = QStringLiteral("下午 ");

QString dateText(const QDate &d);
QString timeText(const QTime &t);
QString dateTimeText(const QDateTime &dt);
// Sets the Chinese locale as the default for every number and date conversion.
void install();

} // namespace DateFormats
