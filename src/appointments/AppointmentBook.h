#pragma once

#include "framework/ListStatement.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

class Database;
struct LoginContext;

// One appointment with the names of its patient and doctor.
struct Appointment {
    qint64 id = 0;
    qint64 patientId = 0;
    qint64 doctorId = 0;
    QDateTime at;
    QString patient;
    QString doctor;
    QString content;
    QString interval;
};

// The appointment being entered in the booking window.
struct AppointmentDraft {
    qint64 patientId = 0;
    qint64 doctorId = 0;
    QDateTime at;
    QString content;
    QString interval;

    // Doctor, patient and start are required.
    bool complete() const { return patientId > 0 && doctorId > 0 && at.isValid(); }
};

// The appointment book (Oral_Reservation): the statements of the appointment
// lists, what the calendar and the today panel read, and booking. One per
// connection (Database::service), so that a booking made in one window tells
// the others at once through changed().
//
// Day and range lists include both ends: "today" runs from today 00:00 up to
// and including tomorrow 00:00, as the front desk has always seen it.
class AppointmentBook : public QObject {
    Q_OBJECT
public:
    explicit AppointmentBook(Database &db);

    static inline const QString kRequired = QStringLiteral("医生/患者/预约时间是必须要指定的!");

    // The patients the windows pick from, in ID order.
    static inline const QString kPatientList =
        QStringLiteral("SELECT ID, hz_Name, hz_Tel, hz_Moblie, hz_sex FROM Oral_Patient ORDER BY ID");
    // Every column of the appointment plus Doctor_Name and Patient_Name.
    static const QString kListSelect;
    static ListStatement today(const QDate &today);
    static ListStatement tomorrow(const QDate &today);
    // Appointments from `from` 00:00 up to and including the day after `to`
    // 00:00, optionally of one doctor and of one patient (0 finds nothing).
    static ListStatement range(const QDate &from, const QDate &to, std::optional<qint64> doctor = {},
                               std::optional<qint64> patient = {});
    static ListStatement ofDoctor(qint64 doctor);
    static ListStatement ofPatient(qint64 patient);
    // Every appointment ever made, latest first.
    static ListStatement all();
    // Statistics: booked (CREATEDATE) within [from, to] when a range is given,
    // starting after `after` when given; latest first.
    static ListStatement booked(std::optional<QPair<QDate, QDate>> bookedRange, std::optional<QDateTime> after);

    // Appointments starting within [from, to], in time order. Throws DbError.
    std::vector<Appointment> between(const QDateTime &from, const QDateTime &to);
    // The month's appointments per day; a day holds those starting from its
    // 00:00 up to and including the next day's 00:00.
    QMap<QDate, std::vector<Appointment>> month(int year, int month);
    std::vector<Appointment> byIds(const QList<qint64> &ids);
    // A doctor's appointments on a day, to show clashes before booking.
    std::vector<Appointment> doctorDay(qint64 doctor, const QDate &day);

    // Stores a complete draft with its audit columns; returns the new ID.
    // Throws DbError when the store refuses.
    qint64 book(const AppointmentDraft &draft, const LoginContext &login, const QDateTime &now);

    // A short text that changes whenever an appointment within [from, to] is
    // added, changed or removed: one cheap indexed query for polling.
    QString stamp(const QDateTime &from, const QDateTime &to);

    // Tells the open windows that appointments changed (a booking, a delete).
    void announceChange() { emit changed(); }

    static QDateTime dayStart(const QDate &d) { return QDateTime(d, QTime(0, 0)); }

signals:
    void changed();

private:
    std::vector<Appointment> read(const QString &where, const QVariantList &values);

    Database &m_db;
};

// Counts per label for the statistics chart, most first (then by label). With
// maxBars > 0 the labels beyond maxBars - 1 are summed as "其他".
QList<QPair<QString, int>> CountByLabel(const QStringList &labels, int maxBars = 0);
