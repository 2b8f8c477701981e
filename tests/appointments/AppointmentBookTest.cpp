/*
 * Checks the appointment lists, the month view, the statistics, booking and the change stamp
 * against rows the tests insert themselves. The fixture's patient, doctor and appointment helpers
 * return row IDs, and ids runs a list statement and returns the IDs it finds, so most checks
 * compare ID lists. Time comes from env.clock, which tests move by hand to reach exact boundaries.
 * Each test fills its own TestEnv, so no rows carry over.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "AppointmentFixture.h"

#include "appointments/AppointmentBook.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace AppointmentFixture;

// The appointment lists, the calendar's month, the statistics' range and
// booking, on the store (both engines).
class AppointmentBookTest : public QObject {
    Q_OBJECT

    static QList<qint64> sorted(QList<qint64> l)
    {
        // Sorts the copy received by value, leaving the caller's list alone. It is used where rows
        // tie on time or where the order is not what the test is about; expected lists then name
        // the IDs in the order the rows were inserted.
        std::sort(l.begin(), l.end());
        return l;
    }

private slots:
    void dayListsIncludeBothEnds()
    {
        TestEnv env; // now 2024-03-05 10:30
        const qint64 p = patient(env, QStringLiteral("张三")), d = doctor(env, QStringLiteral("王医生"));
        const QDate today(2024, 3, 5);
        // A near miss on the early side: one minute before today's range opens at 00:00. dayAfter,
        // at 00:30 on the 7th, is the near miss on the late side of tomorrow's.
        const qint64 yesterdayLate = appointment(env, p, d, QDateTime(today.addDays(-1), QTime(23, 59)));
        const qint64 todayMidnight = appointment(env, p, d, QDateTime(today, QTime(0, 0)));
        const qint64 todayPast = appointment(env, p, d, QDateTime(today, QTime(8, 0)));
        const qint64 todayLater = appointment(env, p, d, QDateTime(today, QTime(15, 0)));
        const qint64 tomorrowMidnight = appointment(env, p, d, QDateTime(today.addDays(1), QTime(0, 0)));
        const qint64 tomorrow = appointment(env, p, d, QDateTime(today.addDays(1), QTime(9, 30)));
        const qint64 dayAfterMidnight = appointment(env, p, d, QDateTime(today.addDays(2), QTime(0, 0)));
        const qint64 dayAfter = appointment(env, p, d, QDateTime(today.addDays(2), QTime(0, 30)));
        // These two IDs appear in no expected list; they are named only to show which rows must
        // stay out.
        Q_UNUSED(yesterdayLate);
        Q_UNUSED(dayAfter);

        // Today's list keeps the appointments already past and the one at 00:00 tomorrow, in time order.
        QCOMPARE(ids(env, AppointmentBook::today(today)), (QList<qint64>{todayMidnight, todayPast, todayLater, tomorrowMidnight}));
        // Seen from 5 March this runs from 00:00 on the 6th to 00:00 on the 7th, both included, so
        // the appointment at 00:00 on the 6th is in today's list and in tomorrow's.
        QCOMPARE(ids(env, AppointmentBook::tomorrow(today)), (QList<qint64>{tomorrowMidnight, tomorrow, dayAfterMidnight}));
        // A range runs from its first day 00:00 to the day after its last, 00:00, both included.
        QCOMPARE(ids(env, AppointmentBook::range(today, today.addDays(1))),
                 (QList<qint64>{todayMidnight, todayPast, todayLater, tomorrowMidnight, tomorrow, dayAfterMidnight}));
        QVERIFY(ids(env, AppointmentBook::range(today.addDays(1), today)).isEmpty()); // start after end
        // Spelling out the same bounds by hand must give the four rows of today's list.
        QCOMPARE(AppointmentBook(env.db).between(AppointmentBook::dayStart(today), AppointmentBook::dayStart(today.addDays(1))).size(),
                 size_t(4));
    }

    void rangeFiltersByDoctorAndPatient()
    {
        TestEnv env;
        const qint64 p1 = patient(env, QStringLiteral("张三")), p2 = patient(env, QStringLiteral("李四"));
        const qint64 d1 = doctor(env, QStringLiteral("王医生")), d2 = doctor(env, QStringLiteral("刘医生"));
        const QDate day(2024, 3, 8);
        const qint64 a = appointment(env, p1, d1, QDateTime(day, QTime(9, 0)));
        // Same doctor and same time as a, so the order of these two is not fixed by time; the
        // comparisons that do not test order go through sorted().
        const qint64 b = appointment(env, p2, d1, QDateTime(day, QTime(9, 0)));
        const qint64 c = appointment(env, p1, d2, QDateTime(day, QTime(10, 0)));
        const qint64 outside = appointment(env, p1, d1, QDateTime(day.addDays(5), QTime(9, 0)));
        QCOMPARE(sorted(ids(env, AppointmentBook::range(day, day))), (QList<qint64>{a, b, c}));
        QCOMPARE(sorted(ids(env, AppointmentBook::range(day, day, d1))), (QList<qint64>{a, b}));
        // std::nullopt switches a filter off, while a value, even 0, switches it on. No row has ID
        // 0, so passing 0 finds nothing instead of everything.
        QCOMPARE(ids(env, AppointmentBook::range(day, day, std::nullopt, p2)), QList<qint64>{b});
        QCOMPARE(ids(env, AppointmentBook::range(day, day, d1, p1)), QList<qint64>{a});
        // A ticked box without a pick finds nothing.
        QVERIFY(ids(env, AppointmentBook::range(day, day, 0)).isEmpty());
        QVERIFY(ids(env, AppointmentBook::range(day, day, std::nullopt, 0)).isEmpty());
        // All of one doctor or one patient, whatever the date, in time order.
        QCOMPARE(ids(env, AppointmentBook::ofDoctor(d1)), (QList<qint64>{a, b, outside}));
        // The appointment five days later is included, as these two lists have no date limits.
        QCOMPARE(ids(env, AppointmentBook::ofPatient(p1)), (QList<qint64>{a, c, outside}));
        QVERIFY(ids(env, AppointmentBook::ofPatient(patient(env, QStringLiteral("王五")))).isEmpty());
    }

    void listStatementCarriesNames()
    {
        TestEnv env;
        const qint64 p = patient(env, QStringLiteral("张三")), d = doctor(env, QStringLiteral("王医生"));
        appointment(env, p, d, QDateTime(QDate(2024, 3, 5), QTime(11, 0)), QStringLiteral("补牙"));
        // No patient 9999 or doctor 8888 was ever created, so the names for this row cannot be
        // looked up. It must not drop out of the list because of that.
        appointment(env, 9999, 8888, QDateTime(QDate(2024, 3, 5), QTime(12, 0)), QStringLiteral("无主"));
        const ListStatement s = AppointmentBook::today(QDate(2024, 3, 5));
        // The statement comes as SQL text plus a separate list of values to bind, and both must be
        // passed on together.
        QSqlQuery q = env.db.query(s.sql, s.values);
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("Doctor_Name")).toString(), QStringLiteral("王医生"));
        QCOMPARE(q.value(QStringLiteral("Patient_Name")).toString(), QStringLiteral("张三"));
        // An appointment whose patient and doctor are gone is still listed.
        QVERIFY(q.next());
        // Exactly two rows: the one at 11:00 read above and the one at 12:00 without matching
        // names.
        QVERIFY(!q.next());
    }

    void bookedStatisticsOverTime()
    {
        TestEnv env; // now 2024-03-05 10:30
        const qint64 p = patient(env, QStringLiteral("张三")), d = doctor(env, QStringLiteral("王医生"));
        const QDate today(2024, 3, 5);
        // The last argument is the day of booking, which is independent of the appointment's own
        // day. The range filters on the former, hiding past ones on the latter.
        const qint64 laterToday = appointment(env, p, d, QDateTime(today, QTime(11, 0)), {}, today);
        const qint64 pastToday = appointment(env, p, d, QDateTime(today, QTime(9, 0)), {}, today.addDays(-2));
        // Booked on 3 February, one day before the range of 4 February to 5 March opens. The next
        // row, booked on the 4th, is just inside.
        const qint64 oldBooking = appointment(env, p, d, QDateTime(today.addDays(7), QTime(9, 0)), {}, today.addDays(-31));
        const qint64 firstDay = appointment(env, p, d, QDateTime(today.addDays(3), QTime(9, 0)), {}, today.addDays(-30));
        const qint64 noBookingDay = appointment(env, p, d, QDateTime(today.addDays(3), QTime(10, 0)), {}, QDate());
        const auto range = std::optional(qMakePair(today.addDays(-30), today));

        // Reads the clock at each call, so the checks below only have to move the clock and ask
        // again.
        auto hidePast = [&] { return AppointmentBook::booked(range, env.clock.now()); };
        // Latest first; the past one and those booked before the range stay out.
        QCOMPARE(ids(env, hidePast()), (QList<qint64>{firstDay, laterToday}));
        // Listed until its start has passed, then no longer.
        env.clock.set(QDateTime(today, QTime(10, 59, 59)));
        QVERIFY(ids(env, hidePast()).contains(laterToday));
        // At exactly 11:00 the 11:00 appointment is already gone: only a start strictly later than
        // now is kept, as the checks one second either side confirm.
        env.clock.set(QDateTime(today, QTime(11, 0)));
        QVERIFY(!ids(env, hidePast()).contains(laterToday));
        env.clock.set(QDateTime(today, QTime(11, 0, 1)));
        QVERIFY(!ids(env, hidePast()).contains(laterToday));

        // Without hiding: every appointment booked in the range, past or not.
        QCOMPARE(sorted(ids(env, AppointmentBook::booked(range, std::nullopt))), (QList<qint64>{laterToday, pastToday, firstDay}));
        // Widening the range finds the booking of 31 days ago; a row without a booking day never matches.
        QVERIFY(ids(env, AppointmentBook::booked(qMakePair(today.addDays(-40), today), std::nullopt)).contains(oldBooking));
        // Even a range of about 150 years misses it, because a null day lies inside no range.
        QVERIFY(!ids(env, AppointmentBook::booked(qMakePair(QDate(1901, 1, 1), QDate(2050, 12, 31)), std::nullopt))
                     .contains(noBookingDay));
        // Everything ever booked, latest appointment first.
        const QList<qint64> all = ids(env, AppointmentBook::all());
        // The five include the row without a booking day, since this list does not filter on it.
        QCOMPARE(all.size(), 5);
        // Order follows the appointment's start and not the booking: the earliest booked comes
        // first because it takes place last, on 12 March, and 09:00 on the 5th closes the list.
        QCOMPARE(all.first(), oldBooking);
        QCOMPARE(all.last(), pastToday);
    }

    void monthPerDay()
    {
        TestEnv env;
        const qint64 p = patient(env, QStringLiteral("张三")), q = patient(env, QStringLiteral("李四"));
        const qint64 d = doctor(env, QStringLiteral("王医生"));
        appointment(env, p, d, QDateTime(QDate(2024, 3, 31), QTime(23, 30)));
        // Inserted before the 8:00 appointment of the same day, so the order checked below must
        // come from the time and not from insertion.
        appointment(env, q, d, QDateTime(QDate(2024, 3, 12), QTime(9, 0)));
        appointment(env, p, d, QDateTime(QDate(2024, 3, 12), QTime(8, 0)));
        appointment(env, q, d, QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
        appointment(env, q, d, QDateTime(QDate(2024, 2, 29), QTime(23, 30)));
        AppointmentBook book(env.db);
        const auto march = book.month(2024, 3);
        // Only days that have appointments get an entry: the 12th and the 31st.
        QCOMPARE(march.size(), 2);
        // The last evening of the month stays on its day; a start at 00:00 of
        // the 1st of April closes the 31st as the day lists do.
        QCOMPARE(march.value(QDate(2024, 3, 31)).size(), size_t(2));
        QCOMPARE(march.value(QDate(2024, 3, 31)).front().patient, QStringLiteral("张三"));
        const auto &twelfth = march[QDate(2024, 3, 12)];
        QCOMPARE(twelfth.size(), size_t(2));
        QCOMPARE(twelfth.at(0).patient, QStringLiteral("张三")); // 8:00 before 9:00
        QCOMPARE(twelfth.at(1).patient, QStringLiteral("李四"));
        const auto april = book.month(2024, 4);
        QCOMPARE(april.size(), 1);
        // The start at 00:00 on 1 April was counted on 31 March as well, so it appears in both
        // months.
        QCOMPARE(april.value(QDate(2024, 4, 1)).size(), size_t(1));
        QVERIFY(!april.contains(QDate(2024, 3, 31)));
        // The last evening of February, a leap day here, belongs to the 29th and does not leak
        // into March.
        QCOMPARE(book.month(2024, 2).value(QDate(2024, 2, 29)).size(), size_t(1));
    }

    void bookStoresTheBookingDayAndAllowsClashes()
    {
        TestEnv env;
        const qint64 p1 = patient(env, QStringLiteral("张三")), p2 = patient(env, QStringLiteral("李四"));
        const qint64 d = doctor(env, QStringLiteral("王医生"));
        AppointmentBook &book = env.db.service<AppointmentBook>();
        // Watches the instance that does the booking; a spy on a separately built AppointmentBook
        // would not see its signal.
        QSignalSpy changed(&book, &AppointmentBook::changed);
        AppointmentDraft draft;
        QVERIFY(!draft.complete());
        draft.doctorId = d;
        draft.patientId = p1;
        // Doctor and patient alone are not enough; the draft still lacks its time.
        QVERIFY(!draft.complete());
        draft.at = QDateTime(QDate(2024, 3, 6), QTime(9, 30));
        draft.content = QStringLiteral("洗牙");
        draft.interval = QStringLiteral("1小时30分钟");
        QVERIFY(draft.complete());
        // An odd time with seconds, so the stored booking day and booking time can be told apart
        // below.
        env.clock.set(QDateTime(QDate(2024, 3, 5), QTime(16, 45, 12)));
        const qint64 first = book.book(draft, env.context().login, env.clock.now());
        draft.patientId = p2;
        // Same doctor and same start as the first, with only the patient changed. Booking does not
        // refuse the clash; it stores a second row and signals again.
        const qint64 second = book.book(draft, env.context().login, env.clock.now());
        QVERIFY(first != second);
        QCOMPARE(changed.count(), 2);

        QSqlQuery q = env.db.query(QStringLiteral("SELECT Patient_ID, Reservation_Medical, Reservation_Date, Reservation_Content, "
                                                  "Reservation_Interval, COMPANYID, CREATEMAN, CREATEDATE, CREATETIME, MODIFYMAN "
                                                  "FROM Oral_Reservation WHERE ID = ?"),
                                   {first});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), p1);
        QCOMPARE(q.value(1).toLongLong(), d);
        QCOMPARE(q.value(2).toDateTime(), QDateTime(QDate(2024, 3, 6), QTime(9, 30)));
        QCOMPARE(q.value(3).toString(), QStringLiteral("洗牙"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("1小时30分钟"));
        QCOMPARE(q.value(5).toString(), env.context().login.CurrentCompanyID);
        QCOMPARE(q.value(6).toString(), QStringLiteral("管理员"));
        // CREATEDATE keeps only the day, at 00:00, while CREATETIME keeps the full moment
        // 16:45:12. The statistics can thus compare whole days.
        QCOMPARE(q.value(7).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QCOMPARE(q.value(8).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(16, 45, 12)));
        // A row never modified holds ten spaces here, not null or an empty text.
        QCOMPARE(q.value(9).toString(), QString(10, u' '));

        // The doctor's day shows both, so the clash is seen before a third is booked.
        const std::vector<Appointment> day = book.doctorDay(d, QDate(2024, 3, 6));
        QCOMPARE(day.size(), size_t(2));
        QCOMPARE(day.at(0).patient, QStringLiteral("张三"));
        QCOMPARE(day.at(1).patient, QStringLiteral("李四"));
        // The 6th's appointments start at 09:30, well before the shared midnight, so the 7th is
        // empty.
        QVERIFY(book.doctorDay(d, QDate(2024, 3, 7)).empty());
        // The statistics find what was booked today.
        QCOMPARE(ids(env, AppointmentBook::booked(qMakePair(QDate(2024, 3, 5), QDate(2024, 3, 5)), env.clock.now())).size(), 2);
        // Only the number of rows is checked, not their order. An empty list of IDs must give an
        // empty result and not a broken query.
        QCOMPARE(book.byIds({second, first}).size(), size_t(2));
        QVERIFY(book.byIds({}).empty());
    }

    void stampChangesWithTheDaysAppointments()
    {
        TestEnv env;
        const qint64 p = patient(env, QStringLiteral("张三")), d = doctor(env, QStringLiteral("王医生"));
        AppointmentBook book(env.db);
        const QDateTime from(QDate(2024, 3, 5), QTime(0, 0)), to(QDate(2024, 3, 6), QTime(0, 0));
        // The stamp is an opaque text: the test only compares stamps for equality and never reads
        // one. An empty day has one too, as the base for the first comparison.
        const QString empty = book.stamp(from, to);
        const qint64 a = appointment(env, p, d, QDateTime(QDate(2024, 3, 5), QTime(15, 0)));
        const QString one = book.stamp(from, to);
        QVERIFY(one != empty);
        appointment(env, p, d, QDateTime(QDate(2024, 3, 9), QTime(15, 0))); // another day
        // A row outside the two bounds must leave the stamp alone, or each booking elsewhere would
        // look like a change of this day.
        QCOMPARE(book.stamp(from, to), one);
        env.db.deleteRow(QStringLiteral("Oral_Reservation"), a);
        const qint64 b = appointment(env, p, d, QDateTime(QDate(2024, 3, 5), QTime(16, 0)));
        // Makes sure the new row did not get the deleted row's ID. The day again holds one
        // appointment, so a stamp built from the count alone would not notice the swap.
        QVERIFY(b != a);
        QVERIFY(book.stamp(from, to) != one); // one removed, one added: still seen
        const QString before = book.stamp(from, to);
        // The row keeps its ID and start, and the count stays at one; only the content and
        // MODIFYTIME change. The test sets MODIFYTIME itself, so whoever updates a row by another
        // route should not take from this that a change of content alone is noticed.
        env.db.updateRow(QStringLiteral("Oral_Reservation"), b,
                         {{QStringLiteral("Reservation_Content"), QStringLiteral("改")},
                          {QStringLiteral("MODIFYTIME"), QDateTime(QDate(2024, 3, 5), QTime(10, 31))}});
        QVERIFY(book.stamp(from, to) != before);
    }
};

CLINIC_TEST(AppointmentBookTest)
#include "AppointmentBookTest.moc"
