/*
 * Arranges a doctor's appointments side by side for drawing and works out the hours to show.
 * layout keeps those within the days shown, sorts them by day and start, and sweeps through them
 * once, giving lanes group by group; hours then works on its blocks. Cancelled and missed
 * appointments get lanes too, though they do not count as overlapping.
 */
#include "appointments/DoctorDays.h"

#include <algorithm>

namespace DoctorDays {

std::vector<DayBlock> layout(const std::vector<Appointment> &appointments, const QDate &first, int days)
{
    const QSet<qint64> overlapping = AppointmentBook::overlapping(appointments);
    std::vector<DayBlock> blocks;
    for (const Appointment &a : appointments) {
        const qint64 day = first.daysTo(a.at.date());
        if (day < 0 || day >= days)
            continue;
        blocks.push_back({a, int(day), 0, 1, overlapping.contains(a.id)});
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const DayBlock &x, const DayBlock &y) {
        return x.day != y.day ? x.day < y.day : x.appointment.at < y.appointment.at;
    });
    // Groups of blocks that share time, one after the other; in each, a block
    // takes the first lane free at its start.
    size_t groupStart = 0;
    QDateTime groupEnd;
    std::vector<QDateTime> laneEnds;
    auto closeGroup = [&](size_t end) {
        for (size_t i = groupStart; i < end; ++i)
            blocks[i].lanes = int(laneEnds.size());
        laneEnds.clear();
        groupStart = end;
    };
    for (size_t i = 0; i < blocks.size(); ++i) {
        DayBlock &b = blocks[i];
        // A new day closes the group even if the block before runs past midnight.
        if (i > groupStart && (b.day != blocks[i - 1].day || b.appointment.at >= groupEnd))
            closeGroup(i);
        if (i == groupStart)
            groupEnd = b.appointment.end();
        size_t lane = 0;
        // 9:00–10:00, 9:30–10:30 and 10:00–10:30 take lanes 0, 1 and 0, and all three get lanes =
        // 2.
        while (lane < laneEnds.size() && laneEnds[lane] > b.appointment.at)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds.push_back(b.appointment.end());
        else
            laneEnds[lane] = b.appointment.end();
        b.lane = int(lane);
        groupEnd = std::max(groupEnd, b.appointment.end());
    }
    // The last group has no later block to close it.
    closeGroup(blocks.size());
    return blocks;
}

QPair<int, int> hours(const std::vector<DayBlock> &blocks)
{
    int from = 8, to = 18;
    for (const DayBlock &b : blocks) {
        from = std::min(from, b.appointment.at.time().hour());
        const QDateTime end = b.appointment.end();
        // An end past midnight fills the day.
        const int endHour = end.date() > b.appointment.at.date() ? 24 : end.time().hour() + (end.time().minute() > 0 ? 1 : 0);
        // An end at 18:10 counts as hour 19.
        to = std::max(to, endHour);
    }
    return {from, to};
}

} // namespace DoctorDays
