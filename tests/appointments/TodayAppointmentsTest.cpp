/*
 * Checks the model behind today's list against a test database and a settable clock. The tests
 * build a model on env.db and fill it with reload(). They then change the data or the day and look
 * at what the model does: a change made through the same Database has to reach it unasked, while a
 * change made elsewhere is found by poll(), called by hand or by the polling timer. The rows come
 * from the AppointmentFixture helpers, from AppointmentBook, or straight from an insert into the
 * table.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "AppointmentFixture.h"

#include "appointments/TodayAppointments.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace AppointmentFixture;

// The main window's today list: rows, reading again after a booking here, and
// seeing a booking made through another connection (another workstation).
class TodayAppointmentsTest : public QObject {
    Q_OBJECT

private slots:
    void rowsOfTodayWithNames()
    {
        TestEnv env; // today is 2024-03-05
        const qint64 p = patient(env, QStringLiteral("张三")), d = doctor(env, QStringLiteral("王医生"));
        const QDate today(2024, 3, 5);
        // Four appointments around the edges of the day. 23:59 of the day before and 00:01 of the
        // next day must stay out, but 00:00 of the next day still counts as today, so two of the
        // four rows remain.
        appointment(env, p, d, QDateTime(today.addDays(-1), QTime(23, 59)));
        appointment(env, p, d, QDateTime(today, QTime(15, 0)), QStringLiteral("根管治疗"));
        appointment(env, p, d, QDateTime(today.addDays(1), QTime(0, 0)));
        appointment(env, p, d, QDateTime(today.addDays(1), QTime(0, 1)));
        TodayAppointments model(env.db, env.clock);
        // Attached before reload(), so that the tester also watches the signals of the first fill;
        // a wrong reset or insert then fails the test at once.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.reload();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("患者"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("预约时间"));
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("张三"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("2024-03-05 15:00"));
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("2024-03-06 00:00"));
        // Doctor, content and interval are read through appointment(row), not through the columns
        // checked here. No interval was passed above, so 30分钟 is a default.
        QCOMPARE(model.appointment(0).doctor, QStringLiteral("王医生"));
        QCOMPARE(model.appointment(0).content, QStringLiteral("根管治疗"));
        QCOMPARE(model.appointment(0).interval, QStringLiteral("30分钟"));
        // The status, booked until the desk sets another.
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("状态"));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("已预约"));
        // Neither reload() nor poll() follows: the change of status has to reach the model through
        // the Database they share. Row 1 is the midnight appointment.
        env.db.service<AppointmentBook>().setStatus(model.appointment(1).id, AppointmentStatus::Arrived, env.context().login,
                                                    env.clock.now());
        QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("已到达"));
    }

    void bookingHereReadsAgainAtOnce()
    {
        TestEnv env;
        const qint64 p = patient(env, QStringLiteral("张三")), d = doctor(env, QStringLiteral("王医生"));
        TodayAppointments model(env.db, env.clock);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.reload();
        QCOMPARE(model.rowCount(), 0);
        AppointmentDraft draft{p, d, QDateTime(QDate(2024, 3, 5), QTime(16, 0)), QStringLiteral("补牙"), {}};
        env.db.service<AppointmentBook>().book(draft, env.context().login, env.clock.now());
        // The row is there without a call on the model, because the booking went through the
        // service of the same Database.
        QCOMPARE(model.rowCount(), 1);
        // A booking for next week changes nothing here and reads nothing again.
        QSignalSpy reloaded(&model, &TodayAppointments::reloaded);
        // 2024-03-12 lies seven days after the clock's day. The spy was made after the first
        // booking, so its count starts at 0 and would show even a reading that left the rows as
        // they were.
        draft.at = QDateTime(QDate(2024, 3, 12), QTime(16, 0));
        env.db.service<AppointmentBook>().book(draft, env.context().login, env.clock.now());
        QCOMPARE(reloaded.count(), 0);
        QCOMPARE(model.rowCount(), 1);
    }

    void seesBookingOfAnotherWorkstation()
    {
        TestEnv env;
        const qint64 p = patient(env, QStringLiteral("张三")), d = doctor(env, QStringLiteral("王医生"));
        TodayAppointments model(env.db, env.clock);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.reload();
        // The return value tells whether the rows were read again, which is why the same call must
        // give true after the insert below.
        QVERIFY(!model.poll()); // nothing changed: nothing read again

        // A second connection with the same options. Its raw insert passes by env.db and its
        // services, so nothing announces the row and poll() has to find it.
        Database other;
        QString error;
        QVERIFY2(other.open(env.db.options(), &error), qPrintable(error));
        other.insertRow(QStringLiteral("Oral_Reservation"),
                        {{QStringLiteral("Patient_ID"), p}, {QStringLiteral("Reservation_Medical"), d},
                         {QStringLiteral("Reservation_Date"), QDateTime(QDate(2024, 3, 5), QTime(17, 30))}});
        QVERIFY(model.poll());
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("2024-03-05 17:30"));

        // The timer does the same by itself.
        model.startPolling(20);
        QCOMPARE(model.pollInterval(), 20);
        other.insertRow(QStringLiteral("Oral_Reservation"),
                        {{QStringLiteral("Patient_ID"), p}, {QStringLiteral("Reservation_Medical"), d},
                         {QStringLiteral("Reservation_Date"), QDateTime(QDate(2024, 3, 5), QTime(18, 0))}});
        // The timer needs a running event loop. QTRY_COMPARE keeps processing events while it
        // waits, where a plain QCOMPARE would still see one row.
        QTRY_COMPARE(model.rowCount(), 2);
        other.close();
    }

    void followsTheDay()
    {
        TestEnv env;
        const qint64 p = patient(env, QStringLiteral("张三")), d = doctor(env, QStringLiteral("王医生"));
        appointment(env, p, d, QDateTime(QDate(2024, 3, 6), QTime(9, 0)));
        TodayAppointments model(env.db, env.clock);
        model.reload();
        QCOMPARE(model.rowCount(), 0);
        // One second into the next day. The database is untouched since reload(), so poll() can
        // return true only because the date moved on; the 09:00 appointment of the 6th then comes
        // into the list.
        env.clock.set(QDateTime(QDate(2024, 3, 6), QTime(0, 0, 1)));
        QVERIFY(model.poll());
        QCOMPARE(model.rowCount(), 1);
    }
};

CLINIC_TEST(TodayAppointmentsTest)
#include "TodayAppointmentsTest.moc"
