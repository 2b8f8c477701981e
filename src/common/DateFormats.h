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
// Whole years from birthday to day: a birthday later in the year is not yet
// counted (born 2018-12-28: 7 on 2026-12-14, 8 from 2026-12-28; born on 29
// February: a year older on 1 March). -1 when a date is missing or the birthday
// comes after day. Ages are taken on the program's clock, never the machine's.
int ageOn(const QDate &birthday, const QDate &day);
// The age as the patient record keeps it: "8岁"; empty when ageOn() has none.
QString ageText(const QDate &birthday, const QDate &day);
// Sets the Chinese locale as the default for every number and date conversion.
void install();

} // namespace DateFormats
