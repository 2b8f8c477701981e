/*
 * Runs AppointmentBook against a store and DoctorDays on plain lists, to pin down how long an
 * appointment lasts, when two of them collide and what a change of status or time may touch. The
 * store tests build their own TestEnv, insert rows through the fixture, call the service and then
 * read back through it or by SQL. Successful changes return an empty string and refused ones a
 * message, so both the answer and the unchanged row are compared. The environment's clock stands
 * at 5 March 2024, 10:30, which decides which of the March dates are past.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "AppointmentFixture.h"

#include "appointments/AppointmentBook.h"
#include "appointments/AppointmentCalendar.h"
#include "appointments/DoctorDays.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace AppointmentFixture;

// Lengths, overlaps per doctor, statuses, moves and the no-show lists of the
// appointment book, on the store (both engines).
class AppointmentStatusTest : public QObject {
    Q_OBJECT

    // An appointment of a length in minutes (0: none stored) and a status.
    static qint64 timed(TestEnv &env, qint64 patient, qint64 doctor, const QDateTime &at, int minutes,
                        int status = AppointmentStatus::Booked)
    {
        // The row is inserted and then updated by SQL, without going through the book's own
        // methods. That lets a test set up past, overlapping or already cancelled appointments
        // directly.
        const qint64 id = appointment(env, patient, doctor, at);
        // A length of 0 is bound as a typed null and not as the number 0, so the column is really
        // empty and the default length comes into play.
        env.db.exec(QStringLiteral("UPDATE Oral_Reservation SET Reservation_Minutes = ?, Reservation_Status = ? WHERE ID = ?"),
                    {minutes > 0 ? QVariant(minutes) : QVariant(QMetaType::fromType<int>()), status, id});
        return id;
    }

    static QList<qint64> idsOf(const std::vector<Appointment> &list)
    {
        QList<qint64> out;
        for (const Appointment &a : list)
            out << a.id;
        // Sorting makes the comparison independent of the order in which the book returns its
        // list.
        std::sort(out.begin(), out.end());
        return out;
    }

    // The month is fixed to March 2024, where the 4th is a Monday; the week and lane tests count
    // on that.
    static QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2024, 3, day), QTime(hour, minute)); }

private slots:
    void minutesOfTheFreeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes");
        // Hours count 60 each and are added to the minutes: 1 * 60 + 30 = 90. A text that can't be
        // read gives 0, the same as an empty one.
        QTest::newRow("helper's text") << QStringLiteral("1小时30分钟") << 90;
        QTest::newRow("no minutes") << QStringLiteral("2小时") << 120;
        QTest::newRow("no hours") << QStringLiteral("45分钟") << 45;
        QTest::newRow("zero hours") << QStringLiteral("0小时20分钟") << 20;
        QTest::newRow("short words, blanks") << QStringLiteral(" 1时 15分 ") << 75;
        // A number without a unit is taken as minutes.
        QTest::newRow("bare number") << QStringLiteral("40") << 40;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("words only") << QStringLiteral("半天") << 0;
        // The whole text has to fit the pattern. A number among other words is not picked out, so
        // this gives 0 and not 30.
        QTest::newRow("number with other words") << QStringLiteral("约30分钟左右") << 0;
        QTest::newRow("negative") << QStringLiteral("-30") << 0;
    }
    void minutesOfTheFreeText()
    {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        QCOMPARE(AppointmentBook::minutesOf(text), minutes);
    }

    // The length is kept in minutes beside the free text, which stays as typed.
    void bookKeepsMinutesBesideTheText_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<int>("draftMinutes");
        QTest::addColumn<QVariant>("stored");
        // Draft minutes of 0 mean that none were given, and the length is then derived from the
        // text.
        QTest::newRow("from the helper's text") << QStringLiteral("1小时30分钟") << 0 << QVariant(90);
        QTest::newRow("given minutes win") << QStringLiteral("半小时") << 30 << QVariant(30);
        // An empty QVariant stands for a NULL column: text that yields no length is stored as
        // such, not as 0 minutes.
        QTest::newRow("unreadable text: none") << QStringLiteral("看情况") << 0 << QVariant();
        QTest::newRow("no text: none") << QString() << 0 << QVariant();
    }
    void bookKeepsMinutesBesideTheText()
    {
        QFETCH(QString, interval);
        QFETCH(int, draftMinutes);
        QFETCH(QVariant, stored);
        TestEnv env;
        AppointmentDraft draft{patient(env, QStringLiteral("张三")), doctor(env, QStringLiteral("王医生")), at(6, 9), {}, interval};
        draft.minutes = draftMinutes;
        const qint64 id = env.db.service<AppointmentBook>().book(draft, env.context().login, env.clock.now());
        QSqlQuery q = env.db.query(
            QStringLiteral("SELECT Reservation_Interval, Reservation_Minutes, Reservation_Status FROM Oral_Reservation WHERE ID = ?"), {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), interval);
        // NULL is compared on its own because toInt() turns it into 0, which would hide the
        // difference between no length and a length of zero.
        QCOMPARE(q.value(1).isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(q.value(1).toInt(), stored.toInt());
        QCOMPARE(q.value(2).toInt(), int(AppointmentStatus::Booked));
        const Appointment a = env.db.service<AppointmentBook>().byIds({id}).front();
        // The default is applied on reading through length(), while the column itself stays NULL.
        QCOMPARE(a.length(), stored.isNull() ? AppointmentBook::kDefaultMinutes : stored.toInt());
    }

    // 王医生 on 6 March: 9:00-9:30, 10:00-11:00, a cancelled 11:00, a no-show
    // 12:00, one without a length at 14:00 (30 minutes); 李医生 9:00-10:00.
    void clashesPerDoctor_data()
    {
        QTest::addColumn<int>("doctor"); // 0 王, 1 李
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("exceptFirst");
        QTest::addColumn<QStringList>("clashes"); // names of the appointments met
        QTest::newRow("same start") << 0 << at(6, 9) << 30 << false << QStringList{"a"};
        // Both ends are treated as half-open: 8:30-9:00 and 9:00-9:30 touch but share no minute. A
        // start at 9:29 shares one minute with the block ending at 9:30 and is a clash.
        QTest::newRow("ends as the other starts") << 0 << at(6, 8, 30) << 30 << false << QStringList{};
        QTest::newRow("starts as the other ends") << 0 << at(6, 9, 30) << 30 << false << QStringList{};
        QTest::newRow("one minute into it") << 0 << at(6, 9, 29) << 30 << false << QStringList{"a"};
        // 9:15 plus 60 minutes ends at 10:15, which reaches into both 9:00-9:30 and 10:00-11:00.
        QTest::newRow("spans two") << 0 << at(6, 9, 15) << 60 << false << QStringList{"a", "b"};
        QTest::newRow("inside the long one") << 0 << at(6, 10, 20) << 10 << false << QStringList{"b"};
        // The span 11:00-12:30 covers the cancelled and the missed one, and begins just as the
        // 10:00-11:00 one ends, so nothing is left to meet.
        QTest::newRow("cancelled and no-show take no time") << 0 << at(6, 11) << 90 << false << QStringList{};
        // The appointment at 14:00 has no stored length, so it can be met at 14:20 only because
        // the default is applied to it.
        QTest::newRow("no length: default") << 0 << at(6, 14, 20) << 0 << false << QStringList{"e"};
        QTest::newRow("another doctor's time") << 1 << at(6, 9, 30) << 30 << false << QStringList{"li"};
        // 9:10-9:40 would meet the appointment at 9:00; leaving out its own ID lets an appointment
        // be shifted by less than its length.
        QTest::newRow("the moved one itself") << 0 << at(6, 9, 10) << 30 << true << QStringList{};
        QTest::newRow("another day") << 0 << at(7, 9) << 30 << false << QStringList{};
    }
    void clashesPerDoctor()
    {
        QFETCH(int, doctor);
        QFETCH(QDateTime, start);
        QFETCH(int, minutes);
        QFETCH(bool, exceptFirst);
        QFETCH(QStringList, clashes);
        TestEnv env;
        const qint64 p = patient(env, QStringLiteral("张三"));
        // The fetched variable named doctor hides the fixture's function of that name, so the call
        // has to be qualified.
        const qint64 wang = AppointmentFixture::doctor(env, QStringLiteral("王医生")), li = AppointmentFixture::doctor(env, QStringLiteral("李医生"));
        // Generated IDs are mapped to short names, so the expected lists in the rows need not know
        // them.
        QHash<qint64, QString> name;
        const qint64 a = timed(env, p, wang, at(6, 9), 30);
        name[a] = QStringLiteral("a");
        name[timed(env, p, wang, at(6, 10), 60)] = QStringLiteral("b");
        name[timed(env, p, wang, at(6, 11), 60, AppointmentStatus::Cancelled)] = QStringLiteral("c");
        name[timed(env, p, wang, at(6, 12), 60, AppointmentStatus::NoShow)] = QStringLiteral("d");
        name[timed(env, p, wang, at(6, 14), 0)] = QStringLiteral("e");
        name[timed(env, p, li, at(6, 9), 60)] = QStringLiteral("li");
        // The free text says 30分钟 for every one; the minutes column wins where stored.
        QStringList met;
        // The ID 0 is passed when no appointment is to be left out.
        for (const Appointment &x : env.db.service<AppointmentBook>().clashes(doctor == 0 ? wang : li, start, minutes,
                                                                              exceptFirst ? a : 0))
            met << name.value(x.id);
        // The expected names are listed alphabetically, so the result is sorted before it is
        // compared.
        met.sort();
        QCOMPARE(met, clashes);
    }

    // Blocks sharing time stand side by side; the overlap mark ignores what takes no time.
    void dayLayoutLanesAndOverlaps()
    {
        // Appointments are built in memory, which shows that the layout needs no store.
        auto make = [](qint64 id, const QDateTime &start, int minutes, int status = AppointmentStatus::Booked) {
            Appointment a;
            a.id = id;
            a.doctorId = 1;
            a.at = start;
            a.minutes = minutes;
            a.status = status;
            return a;
        };
        // Number 3 starts at 9:45, while 1 and 2 both run until 10:00, so a third lane is needed
        // and all three blocks report 3 lanes. Numbers 4 and 5 share 11:00 and get two lanes, but
        // 5 is cancelled, so neither is marked as overlapping.
        const std::vector<Appointment> list{make(1, at(4, 9), 60),     make(2, at(4, 9, 30), 30), make(3, at(4, 9, 45), 30),
                                            make(4, at(4, 11), 30),    make(5, at(4, 11), 30, AppointmentStatus::Cancelled),
                                            make(6, at(6, 9), 30),     make(7, at(11, 9), 30)};
        const std::vector<DayBlock> blocks = DoctorDays::layout(list, DoctorDays::weekStart(QDate(2024, 3, 6)), 7);
        QCOMPARE(DoctorDays::weekStart(QDate(2024, 3, 6)), QDate(2024, 3, 4));
        QCOMPARE(DoctorDays::weekStart(QDate(2024, 3, 10)), QDate(2024, 3, 4)); // Sunday ends the week
        // This check must come before the loop, since the loop uses the block index to read the
        // six expected entries.
        QCOMPARE(blocks.size(), size_t(6));                                      // the next Monday is not in it
        struct Want { qint64 id; int day, lane, lanes; bool overlaps; };
        // Days count from 0 at the first day of the span, so Wednesday the 6th is 2 in a week
        // starting on Monday the 4th.
        const Want want[] = {{1, 0, 0, 3, true}, {2, 0, 1, 3, true}, {3, 0, 2, 3, true},
                             {4, 0, 0, 2, false}, {5, 0, 1, 2, false}, {6, 2, 0, 1, false}};
        for (size_t i = 0; i < blocks.size(); ++i) {
            const DayBlock &b = blocks[i];
            QCOMPARE(b.appointment.id, want[i].id);
            QCOMPARE(b.day, want[i].day);
            QCOMPARE(b.lane, want[i].lane);
            QCOMPARE(b.lanes, want[i].lanes);
            QCOMPARE(b.overlaps, want[i].overlaps);
        }
        // A lane freed within a group is taken again: 9:00-10:00, 9:00-9:30, 9:30-10:00.
        const std::vector<DayBlock> reuse =
            DoctorDays::layout({make(1, at(4, 9), 60), make(2, at(4, 9), 30), make(3, at(4, 9, 30), 30)}, QDate(2024, 3, 4), 1);
        // Lane 1 is free again at 9:30, exactly when the third one starts, so no third lane is
        // opened.
        QCOMPARE(reuse.at(2).lane, 1);
        QCOMPARE(reuse.at(2).lanes, 2);
        // The shown hours span at least 8 to 18 and only widen. Starting at 7:30 rounds down to 7,
        // and 18:00 plus 45 minutes rounds up to 19.
        QCOMPARE(DoctorDays::hours(reuse), qMakePair(8, 18));
        QCOMPARE(DoctorDays::hours(DoctorDays::layout({make(1, at(4, 7, 30), 30), make(2, at(4, 18), 45)}, QDate(2024, 3, 4), 1)),
                 qMakePair(7, 19));
        // An appointment running past midnight, here until 0:30, is cut at 24.
        QCOMPARE(DoctorDays::hours(DoctorDays::layout({make(1, at(4, 23, 30), 60)}, QDate(2024, 3, 4), 1)), qMakePair(8, 24));
    }

    void statusIsStoredAndRefusedWhenUnknown()
    {
        TestEnv env; // now 2024-03-05 10:30
        const qint64 p = patient(env, QStringLiteral("张三")), d = doctor(env, QStringLiteral("王医生"));
        const qint64 id = appointment(env, p, d, at(5, 9));
        AppointmentBook &book = env.db.service<AppointmentBook>();
        QCOMPARE(book.byIds({id}).front().status, int(AppointmentStatus::Booked)); // stored without one
        // The spy has to exist before the first call, because it counts only signals sent after it
        // was connected.
        QSignalSpy changed(&book, &AppointmentBook::changed);
        env.context().login.CurrentUserName = QStringLiteral("前台");
        // The row begins as booked and the list ends with booked, so each of the six calls is a
        // real change. Going back from cancelled is accepted too: no order between statuses is
        // enforced here.
        for (int s : {int(AppointmentStatus::Arrived), int(AppointmentStatus::InTreatment), int(AppointmentStatus::Done),
                      int(AppointmentStatus::NoShow), int(AppointmentStatus::Cancelled), int(AppointmentStatus::Booked)}) {
            QCOMPARE(book.setStatus(id, s, env.context().login, env.clock.now()), QString());
            QCOMPARE(book.byIds({id}).front().status, s);
        }
        QCOMPARE(changed.count(), 6);
        // Each accepted change raises the row version by one, so six calls leave it at 6.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT RowVersion FROM Oral_Reservation WHERE ID = ?"), {id}).toInt(), 6);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT MODIFYMAN FROM Oral_Reservation WHERE ID = ?"), {id}).toString(),
                 QStringLiteral("前台"));
        // Refused calls, whether for an unknown status or an unknown ID, leave the stored status
        // alone and send no signal, so the count below is still 6.
        QCOMPARE(book.setStatus(id, 6, env.context().login, env.clock.now()), AppointmentBook::kBadStatus);
        QCOMPARE(book.setStatus(id, -1, env.context().login, env.clock.now()), AppointmentBook::kBadStatus);
        QCOMPARE(book.setStatus(id + 100, AppointmentStatus::Done, env.context().login, env.clock.now()),
                 AppointmentBook::kNoAppointment);
        QCOMPARE(book.byIds({id}).front().status, int(AppointmentStatus::Booked));
        QCOMPARE(changed.count(), 6);
        QCOMPARE(AppointmentStatus::names().size(), 6);
        QCOMPARE(AppointmentStatus::name(AppointmentStatus::NoShow), QStringLiteral("爽约"));
    }

    void moveToAnotherTimeOrDoctor()
    {
        TestEnv env; // now 2024-03-05 10:30
        const qint64 p = patient(env, QStringLiteral("张三"));
        const qint64 wang = doctor(env, QStringLiteral("王医生")), li = doctor(env, QStringLiteral("李医生"));
        const qint64 id = timed(env, p, wang, at(6, 9), 45, AppointmentStatus::Arrived);
        const auto version = [&] { return env.db.scalar(QStringLiteral("SELECT RowVersion FROM Oral_Reservation WHERE ID = ?"), {id}).toInt(); };
        // The starting version is read and not assumed, so only the difference made by the moves
        // counts.
        const int before = version();
        AppointmentBook &book = env.db.service<AppointmentBook>();
        const auto login = env.context().login;
        const QDateTime now = env.clock.now();
        struct Case { QDateTime to; qint64 doctor; QString refusal; };
        // 10:29 is one minute before the clock. An invalid time counts as a missing entry, and
        // doctor 0 gets the same answer as an ID that belongs to no doctor.
        const Case cases[] = {
            {at(5, 10, 29), wang, AppointmentCalendar::pastTimeMessage(now)},
            {QDateTime(), wang, AppointmentBook::kRequired},
            {at(7, 9), 0, AppointmentBook::kNoDoctor},
            {at(7, 9), li + 100, AppointmentBook::kNoDoctor},
        };
        for (const Case &c : cases) {
            QCOMPARE(book.move(id, c.to, c.doctor, login, now), c.refusal);
            // The row is read again after every refusal, so a move that wrote first and checked
            // afterwards would be noticed.
            const Appointment a = book.byIds({id}).front();
            QCOMPARE(a.at, at(6, 9));
            QCOMPARE(a.doctorId, wang);
        }
        QCOMPARE(book.move(id + 100, at(7, 9), li, login, now), AppointmentBook::kNoAppointment);
        // Later the same day, then to the other doctor: the rest stays.
        QCOMPARE(book.move(id, at(5, 10, 30), wang, login, now), QString());
        QCOMPARE(book.move(id, at(8, 15), li, login, now), QString());
        const Appointment a = book.byIds({id}).front();
        QCOMPARE(a.at, at(8, 15));
        QCOMPARE(a.doctorId, li);
        QCOMPARE(a.patientId, p);
        // The stored 45 minutes and the text 30分钟 disagree on purpose: a move must not derive one
        // from the other.
        QCOMPARE(a.minutes, 45);
        QCOMPARE(a.status, int(AppointmentStatus::Arrived));
        QCOMPARE(a.interval, QStringLiteral("30分钟"));
        // Only the two accepted moves count; the five refused ones leave the version as it was.
        QCOMPARE(version(), before + 2);
        // The second argument of at() is the hour, so this span is the whole of 8 March. The next
        // check covers most of the month to show that the former doctor keeps nothing.
        QCOMPARE(idsOf(book.doctorSpan(li, at(8, 0), at(9, 0))), QList<qint64>{id});
        QVERIFY(book.doctorSpan(wang, at(1, 0), at(30, 0)).empty());
    }

    // The statistics count no-shows from every time, past ones included.
    void noShowLists()
    {
        TestEnv env; // now 2024-03-05 10:30
        const qint64 p1 = patient(env, QStringLiteral("张三")), p2 = patient(env, QStringLiteral("李四"));
        const qint64 d = doctor(env, QStringLiteral("王医生"));
        const qint64 missed = timed(env, p1, d, at(1, 9), 30, AppointmentStatus::NoShow);
        const qint64 missedAgain = timed(env, p1, d, at(4, 9), 30, AppointmentStatus::NoShow);
        const qint64 other = timed(env, p2, d, at(4, 10), 30, AppointmentStatus::NoShow);
        timed(env, p2, d, at(4, 11), 30, AppointmentStatus::Done);
        timed(env, p2, d, at(6, 11), 30, AppointmentStatus::Cancelled);
        appointment(env, p2, d, at(6, 12)); // no status stored: booked
        // The IDs are compared unsorted, so the order is tested as well: 4 March 10:00, 4 March
        // 9:00, then 1 March.
        QCOMPARE(ids(env, AppointmentBook::all(true)), (QList<qint64>{other, missedAgain, missed}));
        QCOMPARE(ids(env, AppointmentBook::all()).size(), 6);
        // The fixture books every appointment on 5 March unless told otherwise, and a range with
        // two equal ends covers that one day.
        const auto booked = qMakePair(QDate(2024, 3, 5), QDate(2024, 3, 5));
        // The range is matched with the booking day: the missed appointments lie on 1 and 4 March
        // but are found under the 5th.
        QCOMPARE(ids(env, AppointmentBook::booked(booked, std::nullopt, true)).size(), 3);
        // With a time given, only appointments from then on are listed, and all three no-shows lie
        // before 5 March 10:30.
        QCOMPARE(ids(env, AppointmentBook::booked(booked, env.clock.now(), true)).size(), 0);
        QCOMPARE(ids(env, AppointmentBook::booked(qMakePair(QDate(2024, 3, 6), QDate(2024, 3, 9)), std::nullopt, true)).size(), 0);
    }
};

CLINIC_TEST(AppointmentStatusTest)
#include "AppointmentStatusTest.moc"
