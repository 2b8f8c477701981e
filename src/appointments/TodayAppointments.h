#pragma once

#include "appointments/AppointmentBook.h"

#include <QAbstractTableModel>
#include <QPointer>

class Clock;
class Database;
class QTimer;

// Today's appointments for the main window's panel: patient, start time and status of
// every appointment from today 00:00 up to and including tomorrow 00:00. It
// reads them again at once when a window of this program books or deletes one,
// and checks at an interval (one cheap query) for bookings made on another
// workstation, rereading only when something changed. The day follows the clock.
class TodayAppointments : public QAbstractTableModel {
    Q_OBJECT
public:
    TodayAppointments(Database &db, Clock &clock, QObject *parent = nullptr);

    // Reads today's appointments. Throws DbError; the rows are then empty.
    void reload();
    // Rereads when today's appointments changed since the last read (or the day
    // turned). Throws DbError.
    bool poll();
    // Polls every ms milliseconds (0 stops); errors of a poll are ignored until
    // the next one, so an unreachable server does not raise a box every tick.
    void startPolling(int ms);
    int pollInterval() const;

    const Appointment &appointment(int row) const { return m_rows.at(size_t(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString timeText(const QDateTime &at) { return at.toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

signals:
    // The rows were read again.
    void reloaded();

private:
    QDateTime from() const;
    QDateTime to() const;

    Database &m_db;
    Clock &m_clock;
    QPointer<AppointmentBook> m_book;
    QTimer *m_timer;
    std::vector<Appointment> m_rows;
    QString m_stamp;
    QDate m_day;
};
