/*
 * Recognises presses of a camera button by the gaps between timer ticks, and reads and writes the
 * camera settings that hold the limits for those gaps. keyTick() and testTick() share m_previous,
 * so each gap is measured from whichever of them ran last. Loading and saving use the same keys in
 * one section, so a key changed in one must change in the other.
 */
#include "pictures/CameraTriggers.h"

#include "common/AppContext.h"

#include <QDir>
#include <QStandardPaths>

TickGap::TickGap(Ticks ticks) : m_ticks(std::move(ticks)) {}

bool TickGap::keyTick(int low, int high, const std::function<void()> &capture)
{
    // With limits 700 and 1800, a tick at 6000 after one at 5000 is a press. If the capture runs
    // until 6400, the next tick at 6410 gives a gap of 10 and no second press.
    const qint64 gap = m_ticks() - m_previous;
    const bool pressed = gap >= low && gap <= high;
    if (pressed && capture)
        capture();
    m_previous = m_ticks();
    return pressed;
}

void TickGap::testTick(int minGap)
{
    if (m_lines.size() > 8)
        m_lines.clear();
    const qint64 now = m_ticks();
    const qint64 gap = now - m_previous;
    if (gap > minGap)
        m_lines << QStringLiteral("%1-%2=%3").arg(now).arg(m_previous).arg(gap);
    m_previous = now;
}

namespace {

int number(const AppContext &ctx, const QString &key, int def, int min, int max)
{
    bool ok = false;
    const int v = ctx.setting(CameraSettings::kSection, key).trimmed().toInt(&ok);
    // Text that is no number or lies outside min to max yields def: a watch interval of 5 is below
    // 10 and becomes 100.
    return ok && v >= min && v <= max ? v : def;
}

} // namespace

CameraSettings CameraSettings::load(const AppContext &ctx)
{
    CameraSettings s;
    s.low = number(ctx, QStringLiteral("low"), s.low, 0, 600000);
    s.high = number(ctx, QStringLiteral("hight"), s.high, 0, 600000);
    s.testInterval = number(ctx, QStringLiteral("testinterval"), s.testInterval, 0, 600000);
    s.watchInterval = number(ctx, QStringLiteral("interval"), s.watchInterval, 10, 600000);
    s.camfile = ctx.setting(kSection, QStringLiteral("camfile")).trimmed();
    s.withDriver = ctx.setting(kSection, QStringLiteral("driver")).trimmed() == QLatin1String("1");
    s.videoFolder = ctx.setting(kSection, QStringLiteral("videodir")).trimmed();
    s.device = ctx.setting(kSection, QStringLiteral("device")).trimmed();
    return s;
}

bool CameraSettings::save(const AppContext &ctx) const
{
    const std::pair<const char *, QString> values[] = {
        {"low", QString::number(low)},
        {"hight", QString::number(high)},
        {"camfile", camfile},
        {"driver", withDriver ? QStringLiteral("1") : QStringLiteral("0")},
        {"testinterval", QString::number(testInterval)},
        {"interval", QString::number(watchInterval)},
        {"videodir", videoFolder},
        {"device", device},
    };
    // The first refused key ends the saving; the keys before it have already been passed on.
    for (const auto &[key, value] : values)
        if (!ctx.setSetting(kSection, QString::fromLatin1(key), value))
            return false;
    return true;
}

QString CameraSettings::recordingFolder() const
{
    if (!videoFolder.isEmpty())
        return videoFolder;
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return movies.isEmpty() ? QDir::homePath() : movies;
}
