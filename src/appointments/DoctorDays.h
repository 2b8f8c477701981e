#pragma once

#include "appointments/AppointmentBook.h"

#include <QDate>
#include <vector>

// One appointment as the doctor's day draws it: its day column and, where
// appointments share time, the lane it takes among them.
struct DayBlock {
    Appointment appointment;
    int day = 0;   // 0 .. days - 1 from the first day shown
    int lane = 0;  // 0 .. lanes - 1
    int lanes = 1; // lanes of the group of blocks sharing time with it
    bool overlaps = false; // shares time with another appointment that takes the doctor's time
};

// The doctor's day and week (医生日程).
namespace DoctorDays {

// The Monday of the day's week.
inline QDate weekStart(const QDate &day) { return day.addDays(1 - day.dayOfWeek()); }

// Blocks for the appointments of one doctor starting within [first, first + days),
// in time order: blocks sharing time stand side by side in lanes, each group
// as wide as it needs.
std::vector<DayBlock> layout(const std::vector<Appointment> &appointments, const QDate &first, int days);

// The hours the view spans: 8 to 18, widened to every block's start and end.
QPair<int, int> hours(const std::vector<DayBlock> &blocks);

} // namespace DoctorDays
