#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct AppContext;

// Taking a picture with the camera's own button when the camera has no driver
// of its own: its button stalls the program's timer for a moment, so a press
// shows as one long gap between two ticks of a fast timer, while ordinary
// ticks stay far below it. The range that counts as a press is calibrated on
// the settings panel's test tab, which lists the long gaps it sees.
class TickGap {
public:
    // Milliseconds from some fixed moment (the tick count).
    using Ticks = std::function<qint64()>;
    explicit TickGap(Ticks ticks);

    // One tick of the key timer: when low <= gap since the last tick <= high,
    // capture runs. The tick remembered is read after the capture, so the time
    // the capture took is not taken for another press.
    bool keyTick(int low, int high, const std::function<void()> &capture);

    // One tick of the test timer: a gap longer than minGap adds the line
    // "now-previous=gap". A list of more than 8 lines is cleared first, so it
    // never holds more than 9.
    void testTick(int minGap);
    const QStringList &testLines() const { return m_lines; }
    void clearTest() { m_lines.clear(); }

    // No tick seen yet: the first gap is far out of any range.
    static constexpr qint64 kNoTick = 9999999;

private:
    Ticks m_ticks;
    qint64 m_previous = kNoTick;
    QStringList m_lines;
};

// The camera's settings in dentra.dll, section "camara": the range of a key
// press (low, hight), the snapshot program to watch (camfile), the camera type
// (driver: "0" without, "1" with a driver) and the program's own additions:
// the watch interval, the test interval, the folder videos are recorded to and
// the camera chosen.
struct CameraSettings {
    int low = 700;
    int high = 1800;
    int testInterval = 300;
    int watchInterval = 100;
    QString camfile;
    bool withDriver = false;
    QString videoFolder; // empty: the user's video folder
    QString device;      // the chosen camera's id, empty: the system's default

    static inline const QString kSection = QStringLiteral("camara");

    // Unreadable numbers fall back to the defaults.
    static CameraSettings load(const AppContext &ctx);
    bool save(const AppContext &ctx) const;
    // videoFolder, or the user's video folder when none is set.
    QString recordingFolder() const;
};
