/*
 * Reads and writes the appointments in Oral_Reservation. Some methods only build a ListStatement,
 * SQL text plus the values for its placeholders, while others run a query through read() and
 * return Appointment values. setStatus(), move() and book() write a row and then call
 * announceChange(). Clash checks rest on overlap() and on Appointment::length(), which always
 * yields a usable duration. The free function at the end counts labels for a bar chart.
 */
#include "appointments/AppointmentBook.h"

#include "appointments/AppointmentCalendar.h"
#include "common/LoginContext.h"
#include "data/Database.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>

// The left joins keep appointments whose doctor or patient row is missing; their names are then
// null.
const QString AppointmentBook::kListSelect = QStringLiteral(
    "SELECT r.ID, r.Patient_ID, r.Reservation_Date, r.Reservation_Medical, r.Reservation_Content, "
    "r.Reservation_Interval, r.COMPANYID, r.CREATEMAN, r.CREATEDATE, r.CREATETIME, r.MODIFYMAN, r.MODIFYDATE, "
    "r.MODIFYTIME, r.Reservation_Minutes, r.Reservation_Status, m.Medical_Name AS Doctor_Name, p.hz_Name AS Patient_Name\n"
    "FROM Oral_Reservation r LEFT JOIN Oral_Medical m ON m.ID = r.Reservation_Medical "
    "LEFT JOIN Oral_Patient p ON p.ID = r.Patient_ID");

namespace {

// read() takes these columns by position, so a change of order here must be repeated there.
const QString kRead = QStringLiteral(
    "SELECT r.ID, r.Patient_ID, r.Reservation_Medical, r.Reservation_Date, p.hz_Name, m.Medical_Name, "
    "r.Reservation_Content, r.Reservation_Interval, r.Reservation_Minutes, r.Reservation_Status FROM Oral_Reservation r "
    "LEFT JOIN Oral_Patient p ON p.ID = r.Patient_ID LEFT JOIN Oral_Medical m ON m.ID = r.Reservation_Medical");

const QString kByDate = QStringLiteral(" ORDER BY r.Reservation_Date, r.ID");
const QString kTable = QStringLiteral("Oral_Reservation");
// The code is written into the SQL text; the assertion below stops the build if the enum value
// moves away from it.
const QString kNoShow = QStringLiteral("r.Reservation_Status = 4");
static_assert(AppointmentStatus::NoShow == 4);

// A length of 0 (none given) is stored as empty.
QVariant stored(int minutes)
{
    // The null carries the integer type, so the column receives an empty number and not a 0.
    return minutes > 0 ? QVariant(minutes) : QVariant(QMetaType::fromType<int>());
}

QVariantMap modified(const LoginContext &login, const QDateTime &now)
{
    return {{QStringLiteral("MODIFYMAN"), login.CurrentUserName},
            {QStringLiteral("MODIFYDATE"), QDateTime(now.date(), QTime(0, 0))},
            {QStringLiteral("MODIFYTIME"), now}};
}

} // namespace

namespace AppointmentStatus {

const QStringList &names()
{
    // The position in the list is the status code, so the order must follow the enum.
    static const QStringList list{QStringLiteral("已预约"), QStringLiteral("已到达"), QStringLiteral("治疗中"),
                                  QStringLiteral("已完成"), QStringLiteral("爽约"),   QStringLiteral("已取消")};
    return list;
}

bool valid(int code)
{
    return code >= Booked && code <= Cancelled;
}

QString name(int code)
{
    // The check comes first because at() must not be given an index outside the list.
    return valid(code) ? names().at(code) : QString();
}

} // namespace AppointmentStatus

int Appointment::length() const
{
    // Stored minutes win over the interval text, and the default serves when neither gives a
    // length. With minutes 0 and the text "1小时30分" the result is 90.
    if (minutes > 0)
        return minutes;
    const int fromText = AppointmentBook::minutesOf(interval);
    return fromText > 0 ? fromText : AppointmentBook::kDefaultMinutes;
}

int AppointmentBook::minutesOf(const QString &interval)
{
    const QString t = interval.trimmed();
    bool bare = false;
    const int n = t.toInt(&bare);
    // A plain number is taken as minutes: "45" gives 45, while "0" and "-5" give 0, which stands
    // for no length.
    if (bare)
        return n > 0 ? n : 0;
    // Hours and minutes are both optional: "2小时" gives 120 and "1小时30分钟" gives 60 + 30 = 90. Other
    // wording does not match and gives 0.
    static const QRegularExpression re(QStringLiteral("^(?:(\\d{1,3})\\s*(?:小时|时))?\\s*(?:(\\d{1,4})\\s*(?:分钟|分))?$"));
    const QRegularExpressionMatch m = re.match(t);
    // Both parts being optional, the pattern also matches empty text, which is therefore tested
    // separately.
    if (t.isEmpty() || !m.hasMatch())
        return 0;
    return m.captured(1).toInt() * 60 + m.captured(2).toInt();
}

bool AppointmentBook::overlap(const QDateTime &aAt, int aMinutes, const QDateTime &bAt, int bMinutes)
{
    // The ends are exclusive, so appointments that merely touch do not overlap: 9:00 for 30
    // minutes and 9:30 are compatible, 9:00 for 31 minutes and 9:30 are not. The cast keeps the
    // multiplication from overflowing an int.
    return aAt < bAt.addSecs(qint64(bMinutes) * 60) && bAt < aAt.addSecs(qint64(aMinutes) * 60);
}

QSet<qint64> AppointmentBook::overlapping(const std::vector<Appointment> &appointments)
{
    QSet<qint64> out;
    for (size_t i = 0; i < appointments.size(); ++i) {
        const Appointment &a = appointments[i];
        if (!AppointmentStatus::takesTime(a.status))
            continue;
        // Starting at i + 1 compares each pair once, and a hit marks both appointments. The work
        // grows with the square of the list's length, which suits a day or a month better than the
        // whole table.
        for (size_t j = i + 1; j < appointments.size(); ++j) {
            const Appointment &b = appointments[j];
            if (b.doctorId == a.doctorId && AppointmentStatus::takesTime(b.status)
                && overlap(a.at, a.length(), b.at, b.length())) {
                out.insert(a.id);
                out.insert(b.id);
            }
        }
    }
    return out;
}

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
    // BETWEEN includes both ends, so a start at exactly 00:00 on the day after the last one is
    // listed too.
    ListStatement s{kListSelect + QStringLiteral(" WHERE r.Reservation_Date BETWEEN ? AND ?"), {dayStart(from), end}};
    // Placeholders are filled by position, so each condition and its value must be appended
    // together and in the same order.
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

ListStatement AppointmentBook::all(bool noShowsOnly)
{
    return {kListSelect + (noShowsOnly ? QStringLiteral(" WHERE ") + kNoShow : QString())
                + QStringLiteral(" ORDER BY r.Reservation_Date DESC, r.ID DESC"),
            {}};
}

ListStatement AppointmentBook::booked(std::optional<QPair<QDate, QDate>> bookedRange, std::optional<QDateTime> after,
                                      bool noShowsOnly)
{
    ListStatement s{kListSelect, {}};
    QStringList where;
    // This condition has no placeholder, so nothing is added to the values.
    if (noShowsOnly)
        where << kNoShow;
    if (bookedRange) {
        // CREATEDATE holds the booking day at midnight, so the end day is included.
        where << QStringLiteral("r.CREATEDATE BETWEEN ? AND ?");
        s.values << dayStart(bookedRange->first) << dayStart(bookedRange->second);
    }
    if (after) {
        where << QStringLiteral("r.Reservation_Date > ?");
        // The comparison is strict: an appointment starting exactly at this moment is left out.
        s.values << *after;
    }
    // With no condition given, WHERE is omitted and the statement lists the whole table.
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
        // A null patient, doctor or length is read as 0; for the length that makes length() fall
        // back to the interval text.
        a.patientId = q.value(1).toLongLong();
        a.doctorId = q.value(2).toLongLong();
        a.at = q.value(3).toDateTime();
        a.patient = q.value(4).toString();
        a.doctor = q.value(5).toString();
        a.content = q.value(6).toString();
        a.interval = q.value(7).toString();
        a.minutes = q.value(8).toInt();
        a.status = q.value(9).isNull() ? AppointmentStatus::Booked : q.value(9).toInt();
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
    // An impossible month, such as 13, gives an empty map.
    if (!first.isValid())
        return out;
    const QDate last = first.addDays(first.daysInMonth() - 1);
    // The query reaches to 00:00 of the following month so that the last day gets its closing
    // midnight. For April, a start on 10 April at 00:00 appears under the 9th and the 10th, one on
    // 1 May at 00:00 under 30 April alone, and one on 1 April at 00:00 under the 1st alone.
    for (Appointment &a : between(dayStart(first), dayStart(last.addDays(1)))) {
        const QDate day = a.at.date();
        // A start at exactly midnight also closes the day before.
        if (a.at.time() == QTime(0, 0) && day > first)
            out[day.addDays(-1)].push_back(a);
        // The move comes after the copy for the day before; in the other order that copy would be
        // taken from an emptied value.
        if (day <= last)
            out[day].push_back(std::move(a));
    }
    return out;
}

std::vector<Appointment> AppointmentBook::byIds(const QList<qint64> &ids)
{
    // Without ids the text would read IN (), which standard SQL does not accept.
    if (ids.isEmpty())
        return {};
    QStringList marks;
    QVariantList values;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        values << id;
    }
    // The result is in date order and not in the order of the ids, and an id without a row is
    // simply absent.
    return read(QStringLiteral(" WHERE r.ID IN (") + marks.join(u',') + u')', values);
}

std::vector<Appointment> AppointmentBook::doctorDay(qint64 doctor, const QDate &day)
{
    // Both midnights are included, as in the day lists; doctorSpan() below leaves its end out.
    return read(QStringLiteral(" WHERE r.Reservation_Medical = ? AND r.Reservation_Date BETWEEN ? AND ?"),
                {doctor, dayStart(day), dayStart(day.addDays(1))});
}

QString AppointmentBook::clashMessage(const std::vector<Appointment> &clashes)
{
    QStringList lines;
    for (const Appointment &a : clashes)
        lines << QStringLiteral("%1-%2 %3").arg(a.at.toString(QStringLiteral("yyyy-MM-dd H:mm")),
                                                a.end().toString(QStringLiteral("H:mm")), a.patient);
    return QStringLiteral("该医生在此时段已有预约:\n") + lines.join(u'\n') + QStringLiteral("\n预约时间重叠,仍将保存。");
}

std::vector<Appointment> AppointmentBook::doctorSpan(qint64 doctor, const QDateTime &from, const QDateTime &to)
{
    return read(QStringLiteral(" WHERE r.Reservation_Medical = ? AND r.Reservation_Date >= ? AND r.Reservation_Date < ?"),
                {doctor, from, to});
}

std::vector<Appointment> AppointmentBook::clashes(qint64 doctor, const QDateTime &at, int minutes, qint64 except)
{
    // Without a length the new appointment is measured with the same default that length() uses.
    const int length = minutes > 0 ? minutes : kDefaultMinutes;
    // An appointment overlapping this one starts before its end and at most a day before it.
    std::vector<Appointment> out;
    // For 10:00 and 30 minutes the candidates start from 10:00 the day before up to, but not
    // including, 10:30. Of these, one at 9:45 lasting 30 minutes clashes and one at 9:30 lasting
    // 30 minutes does not.
    for (Appointment &a : doctorSpan(doctor, at.addDays(-1), at.addSecs(qint64(length) * 60)))
        if (a.id != except && AppointmentStatus::takesTime(a.status) && overlap(a.at, a.length(), at, length))
            out.push_back(std::move(a));
    return out;
}

QString AppointmentBook::setStatus(qint64 id, int status, const LoginContext &login, const QDateTime &now)
{
    // An unknown code is refused before a transaction is opened. The methods that answer with a
    // string return a reason for refusal, or an empty string once the change is stored.
    if (!AppointmentStatus::valid(status))
        return kBadStatus;
    Database::Transaction tx(m_db);
    // The row is locked before it is written, and an appointment deleted in the meantime is
    // reported instead of updated.
    if (!m_db.lockRow(kTable, id))
        return kNoAppointment;
    QVariantMap values = modified(login, now);
    values.insert(QStringLiteral("Reservation_Status"), status);
    m_db.updateRow(kTable, id, values);
    tx.commit();
    // Announced after the commit, so whoever reads again in response finds the new state.
    announceChange();
    return {};
}

QString AppointmentBook::move(qint64 id, const QDateTime &at, qint64 doctor, const LoginContext &login,
                              const QDateTime &now)
{
    if (!at.isValid())
        return kRequired;
    // A start equal to now is still accepted; an earlier one is refused.
    if (at < now)
        return AppointmentCalendar::pastTimeMessage(now);
    Database::Transaction tx(m_db);
    // An id of 0 or less, which the move panel passes when no doctor is selected, is refused
    // without a query.
    if (doctor <= 0 || m_db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Medical WHERE ID = ?"), {doctor}).toInt() == 0)
        return kNoDoctor;
    if (!m_db.lockRow(kTable, id))
        return kNoAppointment;
    // Time, doctor and the modification marks change; length, content and status stay as they
    // were.
    QVariantMap values = modified(login, now);
    values.insert(QStringLiteral("Reservation_Date"), at);
    values.insert(QStringLiteral("Reservation_Medical"), doctor);
    m_db.updateRow(kTable, id, values);
    tx.commit();
    announceChange();
    return {};
}

qint64 AppointmentBook::book(const AppointmentDraft &d, const LoginContext &login, const QDateTime &now)
{
    // The draft is stored as given, so time, doctor and clashes need checking before the call. Its
    // minutes take precedence over the interval text: minutes 0 with "1小时" stores 60, and text
    // that cannot be read stores null.
    const qint64 id = m_db.insertRow(
        QStringLiteral("Oral_Reservation"),
        {{QStringLiteral("Patient_ID"), d.patientId},
         {QStringLiteral("Reservation_Date"), d.at},
         {QStringLiteral("Reservation_Medical"), d.doctorId},
         {QStringLiteral("Reservation_Content"), d.content},
         {QStringLiteral("Reservation_Interval"), d.interval},
         {QStringLiteral("Reservation_Minutes"), d.minutes > 0 ? QVariant(d.minutes) : stored(minutesOf(d.interval))},
         {QStringLiteral("Reservation_Status"), int(AppointmentStatus::Booked)},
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
    // Row versions too: a status set twice within the same second still tells.
    QSqlQuery q = m_db.query(QStringLiteral("SELECT COUNT(*), MAX(ID), SUM(ID), MAX(MODIFYTIME), SUM(RowVersion) FROM Oral_Reservation "
                                            "WHERE Reservation_Date BETWEEN ? AND ?"),
                             {from, to});
    if (!q.next())
        return {};
    return QStringLiteral("%1/%2/%3/%4/%5").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                q.value(3).toString(), q.value(4).toString());
}

QList<QPair<QString, int>> CountByLabel(const QStringList &labels, int maxBars)
{
    QHash<QString, int> counts;
    for (const QString &l : labels)
        ++counts[l];
    QList<QPair<QString, int>> out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out.append({it.key(), it.value()});
    // The hash has no fixed order, so ties are broken by label to give the same chart for the same
    // data.
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    // A maxBars of 0 or less means no limit. With maxBars 3 and the counts 5, 4, 2 and 1, the bars
    // are 5, 4 and a collective one of 2 + 1 = 3. The rest must be added up before resize() cuts
    // it off.
    if (maxBars > 0 && out.size() > maxBars) {
        int rest = 0;
        for (qsizetype i = maxBars - 1; i < out.size(); ++i)
            rest += out.at(i).second;
        out.resize(maxBars - 1);
        out.append({QStringLiteral("其他"), rest});
    }
    return out;
}
