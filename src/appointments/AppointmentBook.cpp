#include "appointments/AppointmentBook.h"

#include "common/LoginContext.h"
#include "data/Database.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

const QString AppointmentBook::kListSelect = QStringLiteral(
    "SELECT r.ID, r.Patient_ID, r.Reservation_Date, r.Reservation_Medical, r.Reservation_Content, "
    "r.Reservation_Interval, r.COMPANYID, r.CREATEMAN, r.CREATEDATE, r.CREATETIME, r.MODIFYMAN, r.MODIFYDATE, "
    "r.MODIFYTIME, m.Medical_Name AS Doctor_Name, p.hz_Name AS Patient_Name\n"
    "FROM Oral_Reservation r LEFT JOIN Oral_Medical m ON m.ID = r.Reservation_Medical "
    "LEFT JOIN Oral_Patient p ON p.ID = r.Patient_ID");

namespace {

const QString kRead = QStringLiteral(
    "SELECT r.ID, r.Patient_ID, r.Reservation_Medical, r.Reservation_Date, p.hz_Name, m.Medical_Name, "
    "r.Reservation_Content, r.Reservation_Interval FROM Oral_Reservation r "
    "LEFT JOIN Oral_Patient p ON p.ID = r.Patient_ID LEFT JOIN Oral_Medical m ON m.ID = r.Reservation_Medical");

const QString kByDate = QStringLiteral(" ORDER BY r.Reservation_Date, r.ID");

} // namespace

AppointmentBook::AppointmentBook(Database &db) : m_db(db) {}

ListStatement AppointmentBook::today(const QDate &today)
{
    return range(today, today);
}

ListStatement AppointmentBook::tomorrow(const QDate &today)
{
    return range(today.addDays(1), today.addDays(1));
}

ListStatement AppointmentBook::range(const QDate &from, const QDate &to, std::optional<qint64> doctor,
                                     std::optional<qint64> patient)
{
    // A start after the end lists nothing, not the appointments at the start's 00:00.
    const QDateTime end = from > to ? dayStart(from).addSecs(-1) : dayStart(to.addDays(1));
    ListStatement s{kListSelect + QStringLiteral(" WHERE r.Reservation_Date BETWEEN ? AND ?"), {dayStart(from), end}};
    if (doctor) {
        s.sql += QStringLiteral(" AND r.Reservation_Medical = ?");
        s.values << *doctor;
    }
    if (patient) {
        s.sql += QStringLiteral(" AND r.Patient_ID = ?");
        s.values << *patient;
    }
    s.sql += kByDate;
    return s;
}

ListStatement AppointmentBook::ofDoctor(qint64 doctor)
{
    return {kListSelect + QStringLiteral(" WHERE r.Reservation_Medical = ?") + kByDate, {doctor}};
}

ListStatement AppointmentBook::ofPatient(qint64 patient)
{
    return {kListSelect + QStringLiteral(" WHERE r.Patient_ID = ?") + kByDate, {patient}};
}

ListStatement AppointmentBook::all()
{
    return {kListSelect + QStringLiteral(" ORDER BY r.Reservation_Date DESC, r.ID DESC"), {}};
}

ListStatement AppointmentBook::booked(std::optional<QPair<QDate, QDate>> bookedRange, std::optional<QDateTime> after)
{
    ListStatement s{kListSelect, {}};
    QStringList where;
    if (bookedRange) {
        // CREATEDATE holds the booking day at midnight, so the end day is included.
        where << QStringLiteral("r.CREATEDATE BETWEEN ? AND ?");
        s.values << dayStart(bookedRange->first) << dayStart(bookedRange->second);
    }
    if (after) {
        where << QStringLiteral("r.Reservation_Date > ?");
        s.values << *after;
    }
    if (!where.isEmpty())
        s.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    s.sql += QStringLiteral(" ORDER BY r.Reservation_Date DESC, r.ID DESC");
    return s;
}

std::vector<Appointment> AppointmentBook::read(const QString &where, const QVariantList &values)
{
    std::vector<Appointment> out;
    QSqlQuery q = m_db.query(kRead + where + kByDate, values);
    while (q.next()) {
        Appointment a;
        a.id = q.value(0).toLongLong();
        a.patientId = q.value(1).toLongLong();
        a.doctorId = q.value(2).toLongLong();
        a.at = q.value(3).toDateTime();
        a.patient = q.value(4).toString();
        a.doctor = q.value(5).toString();
        a.content = q.value(6).toString();
        a.interval = q.value(7).toString();
        out.push_back(std::move(a));
    }
    return out;
}

std::vector<Appointment> AppointmentBook::between(const QDateTime &from, const QDateTime &to)
{
    return read(QStringLiteral(" WHERE r.Reservation_Date BETWEEN ? AND ?"), {from, to});
}

QMap<QDate, std::vector<Appointment>> AppointmentBook::month(int year, int month)
{
    QMap<QDate, std::vector<Appointment>> out;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return out;
    const QDate last = first.addDays(first.daysInMonth() - 1);
    for (Appointment &a : between(dayStart(first), dayStart(last.addDays(1)))) {
        const QDate day = a.at.date();
        // A start at exactly midnight also closes the day before.
        if (a.at.time() == QTime(0, 0) && day > first)
            out[day.addDays(-1)].push_back(a);
        if (day <= last)
            out[day].push_back(std::move(a));
    }
    return out;
}

std::vector<Appointment> AppointmentBook::byIds(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return {};
    QStringList marks;
    QVariantList values;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        values << id;
    }
    return read(QStringLiteral(" WHERE r.ID IN (") + marks.join(u',') + u')', values);
}

std::vector<Appointment> AppointmentBook::doctorDay(qint64 doctor, const QDate &day)
{
    return read(QStringLiteral(" WHERE r.Reservation_Medical = ? AND r.Reservation_Date BETWEEN ? AND ?"),
                {doctor, dayStart(day), dayStart(day.addDays(1))});
}

qint64 AppointmentBook::book(const AppointmentDraft &d, const LoginContext &login, const QDateTime &now)
{
    const qint64 id = m_db.insertRow(
        QStringLiteral("Oral_Reservation"),
        {{QStringLiteral("Patient_ID"), d.patientId},
         {QStringLiteral("Reservation_Date"), d.at},
         {QStringLiteral("Reservation_Medical"), d.doctorId},
         {QStringLiteral("Reservation_Content"), d.content},
         {QStringLiteral("Reservation_Interval"), d.interval},
         {QStringLiteral("COMPANYID"), login.CurrentCompanyID.toLongLong()},
         {QStringLiteral("CREATEMAN"), login.CurrentUserName},
         // The booking day: the statistics count appointments by it.
         {QStringLiteral("CREATEDATE"), QDateTime(now.date(), QTime(0, 0))},
         {QStringLiteral("CREATETIME"), now},
         {QStringLiteral("MODIFYMAN"), QString(10, u' ')}});
    announceChange();
    return id;
}

QString AppointmentBook::stamp(const QDateTime &from, const QDateTime &to)
{
    QSqlQuery q = m_db.query(QStringLiteral("SELECT COUNT(*), MAX(ID), SUM(ID), MAX(MODIFYTIME) FROM Oral_Reservation "
                                            "WHERE Reservation_Date BETWEEN ? AND ?"),
                             {from, to});
    if (!q.next())
        return {};
    return QStringLiteral("%1/%2/%3/%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                             q.value(3).toString());
}

QList<QPair<QString, int>> CountByLabel(const QStringList &labels, int maxBars)
{
    QHash<QString, int> counts;
    for (const QString &l : labels)
        ++counts[l];
    QList<QPair<QString, int>> out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out.append({it.key(), it.value()});
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (maxBars > 0 && out.size() > maxBars) {
        int rest = 0;
        for (qsizetype i = maxBars - 1; i < out.size(); ++i)
            rest += out.at(i).second;
        out.resize(maxBars - 1);
        out.append({QStringLiteral("其他"), rest});
    }
    return out;
}
