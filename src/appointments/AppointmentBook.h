#pragma once

#include "framework/ListStatement.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

class Database;
struct LoginContext;

// What became of an appointment (Reservation_Status). Rows stored without one
// (booked before statuses were kept) are booked.
namespace AppointmentStatus {
enum Code { Booked = 0, Arrived, InTreatment, Done, NoShow, Cancelled };
// The names in code order: 已预约, 已到达, 治疗中, 已完成, 爽约, 已取消.
const QStringList &names();
QString name(int code);
bool valid(int code);
// Whether an appointment of this status still takes the doctor's time.
inline bool takesTime(int code) { return code != NoShow && code != Cancelled; }
} // namespace AppointmentStatus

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
    int minutes = 0; // 0: not given
    int status = AppointmentStatus::Booked;

    // The length the day view draws and overlaps are found with (see lengthOf).
    int length() const;
    QDateTime end() const { return at.addSecs(qint64(length()) * 60); }
};

// The appointment being entered in the booking window.
struct AppointmentDraft {
    qint64 patientId = 0;
    qint64 doctorId = 0;
    QDateTime at;
    QString content;
    QString interval;
    int minutes = 0; // 0: taken from the interval text when it reads as one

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
    static inline const QString kNoAppointment = QStringLiteral("该预约已不存在(可能已被其他工作站删除)!");
    static inline const QString kBadStatus = QStringLiteral("请选择预约状态!");
    static inline const QString kNoDoctor = QStringLiteral("请选择医生!");
    // An appointment without a length takes this many minutes of the doctor's day.
    static constexpr int kDefaultMinutes = 30;

    // Minutes of a free-text length as the booking window writes it ("1小时30分钟",
    // "45分钟", "2小时") or a bare number of minutes; 0 when it reads as none.
    static int minutesOf(const QString &interval);
    // Whether [aAt, aAt + aMinutes) and [bAt, bAt + bMinutes) share a minute.
    static bool overlap(const QDateTime &aAt, int aMinutes, const QDateTime &bAt, int bMinutes);
    // The IDs among these appointments that overlap another of the same doctor;
    // no-shows and cancelled ones take no time and overlap nothing.
    static QSet<qint64> overlapping(const std::vector<Appointment> &appointments);
    // The warning listing the appointments a new or moved one overlaps.
    static QString clashMessage(const std::vector<Appointment> &clashes);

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
    // With noShowsOnly, only the no-shows (the statistics count them per patient and doctor).
    static ListStatement all(bool noShowsOnly = false);
    // Statistics: booked (CREATEDATE) within [from, to] when a range is given,
    // starting after `after` when given; latest first.
    static ListStatement booked(std::optional<QPair<QDate, QDate>> bookedRange, std::optional<QDateTime> after,
                                bool noShowsOnly = false);

    // Appointments starting within [from, to], in time order. Throws DbError.
    std::vector<Appointment> between(const QDateTime &from, const QDateTime &to);
    // The month's appointments per day; a day holds those starting from its
    // 00:00 up to and including the next day's 00:00.
    QMap<QDate, std::vector<Appointment>> month(int year, int month);
    std::vector<Appointment> byIds(const QList<qint64> &ids);
    // A doctor's appointments on a day, to show clashes before booking.
    std::vector<Appointment> doctorDay(qint64 doctor, const QDate &day);
    // A doctor's appointments starting in [from, to), in time order (the day view).
    std::vector<Appointment> doctorSpan(qint64 doctor, const QDateTime &from, const QDateTime &to);
    // The doctor's appointments that would overlap one of `minutes` (0: the
    // default length) starting at `at`, other than `except`. Throws DbError.
    std::vector<Appointment> clashes(qint64 doctor, const QDateTime &at, int minutes, qint64 except = 0);

    // Sets an appointment's status; returns a refusal ("" when stored). Throws DbError.
    QString setStatus(qint64 id, int status, const LoginContext &login, const QDateTime &now);
    // Moves an appointment to another start and doctor (its length and the
    // rest stay); a start already past is refused as when booking. Returns a
    // refusal ("" when stored). Throws DbError.
    QString move(qint64 id, const QDateTime &at, qint64 doctor, const LoginContext &login, const QDateTime &now);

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
