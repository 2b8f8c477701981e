/*
 * Checks how AppointmentCalendar places a month's days on a numbered sheet, words its texts and
 * judges start times, and how CountByLabel groups names. Each slot with a matching "_data" slot
 * runs once per row, and the column names given there must equal the names fetched in the test.
 * The dates and the current time are passed in as arguments, so no result here depends on the
 * machine's clock. A failed comparison leaves the slot at once, so later checks may rely on
 * earlier ones.
 */
#include "support/TestMain.h"

#include "appointments/AppointmentBook.h"
#include "appointments/AppointmentCalendar.h"

#include <QTest>

// The month sheet and the rules for days and start times, without windows.
class AppointmentCalendarTest : public QObject {
    Q_OBJECT

private slots:
    void cells_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("firstWeekday");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("cellOfFirst");
        QTest::addColumn<int>("cellOfLast");
        // Weekdays count from Monday as 1 to Sunday as 7, while cell 1 stands under Sunday. The
        // first day therefore lands in cell weekday + 1 and the last in weekday + days: here 2 + 1
        // = 3 and 2 + 30 = 32.
        QTest::newRow("June 2010 starts on a Tuesday") << 2010 << 6 << 2 << 30 << 3 << 32;
        QTest::newRow("September 2024 starts on a Sunday") << 2024 << 9 << 7 << 30 << 8 << 37;
        QTest::newRow("leap February 2024") << 2024 << 2 << 4 << 29 << 5 << 33;
        QTest::newRow("February 2023") << 2023 << 2 << 3 << 28 << 4 << 31;
        // A century year is a leap year only when 400 divides it, so 2000 has 29 February days and
        // 1900 has 28.
        QTest::newRow("leap February 2000") << 2000 << 2 << 2 << 29 << 3 << 31;
        QTest::newRow("February 1900 is no leap month") << 1900 << 2 << 4 << 28 << 5 << 32;
        // The first five rows end at cell 35; 6 + 31 = 37 lies beyond them.
        QTest::newRow("31 days from a Saturday need the sixth row") << 2010 << 5 << 6 << 31 << 7 << 37;
        QTest::newRow("December 2050") << 2050 << 12 << 4 << 31 << 5 << 35;
    }

    void cells()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, firstWeekday);
        QFETCH(int, days);
        QFETCH(int, cellOfFirst);
        QFETCH(int, cellOfLast);
        const AppointmentCalendar cal(year, month);
        QCOMPARE(cal.firstWeekday(), firstWeekday);
        QCOMPARE(cal.daysInMonth(), days);
        QCOMPARE(cal.cellOfDay(1), cellOfFirst);
        QCOMPARE(cal.cellOfDay(days), cellOfLast);
        // Every day in exactly one cell, in order; no other cell holds a day.
        int shown = 0;
        for (int cell = 1; cell <= AppointmentCalendar::kCells; ++cell) {
            const int day = cal.dayInCell(cell);
            if (!day)
                continue;
            ++shown;
            // The way back from day to cell rules out one day being shown in two cells, which the
            // count after the loop could not tell from a missing day.
            QCOMPARE(cal.cellOfDay(day), cell);
            QCOMPARE(cal.dateInCell(cell), QDate(year, month, day));
        }
        QCOMPARE(shown, days);
        QCOMPARE(cal.dayInCell(cellOfFirst - 1), 0);
        QCOMPARE(cal.dayInCell(cellOfLast + 1), 0);
    }

    void sundayMonthLeavesFirstRowEmpty()
    {
        const AppointmentCalendar cal(2024, 9);
        for (int cell = 1; cell <= 7; ++cell)
            QCOMPARE(cal.dayInCell(cell), 0);
        QCOMPARE(cal.dayInCell(8), 1); // second row, first cell: under "周日"
    }

    void backgroundAndDayTexts()
    {
        QCOMPARE(AppointmentCalendar(2010, 6).backgroundText(), QStringLiteral("2010年\n6月"));
        QCOMPARE(AppointmentCalendar::dayText(QDate(2010, 6, 30)), QStringLiteral("2010-6-30"));
        QCOMPARE(AppointmentCalendar::dayText(QDate(2024, 3, 5)), QStringLiteral("2024-3-5"));
        const QDate today(2024, 3, 5);
        // Past days get a fixed sentence without a date. From today on, the hint carries the date
        // padded to two digits, unlike dayText, and the blank before the line break is part of the
        // compared text.
        QCOMPARE(AppointmentCalendar::dayHint(QDate(2024, 3, 4), today), QStringLiteral("该天已经成为过去式!"));
        QCOMPARE(AppointmentCalendar::dayHint(today, today), QStringLiteral("2024-03-05 \n单击可设置具体时间!"));
        QCOMPARE(AppointmentCalendar::dayHint(QDate(2024, 4, 1), today), QStringLiteral("2024-04-01 \n单击可设置具体时间!"));
        QVERIFY(!AppointmentCalendar::dayOpen(QDate(2024, 3, 4), today));
        QVERIFY(AppointmentCalendar::dayOpen(today, today));
    }

    void startTimes()
    {
        const QList<QTime> t = AppointmentCalendar::startTimes();
        // From 7:00 in half-hour steps, 33 steps make 16 hours 30 minutes and end at 23:30, which
        // gives 34 entries. Index 5 is 7:00 plus 150 minutes, so 9:30.
        QCOMPARE(t.size(), 34);
        QCOMPARE(AppointmentCalendar::startText(t.first()), QStringLiteral("7:00"));
        QCOMPARE(AppointmentCalendar::startText(t.at(5)), QStringLiteral("9:30"));
        QCOMPARE(AppointmentCalendar::startText(t.last()), QStringLiteral("23:30"));
        for (int i = 1; i < t.size(); ++i)
            QCOMPARE(t.at(i - 1).secsTo(t.at(i)), 1800);
    }

    void checkStart_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        const QDateTime now(QDate(2024, 3, 5), QTime(10, 30));
        const QString late = QStringLiteral("请指定大于系统当前时间![10:30:00 ]");
        QTest::newRow("today, earlier") << now << now.date() << QTime(10, 0) << false << late;
        QTest::newRow("today, first time of day") << now << now.date() << QTime(7, 0) << false << late;
        // A start equal to the current time is still accepted. The comparison goes down to
        // seconds, so at 10:30:05 the start 10:30 is already over.
        QTest::newRow("today, this very minute") << now << now.date() << QTime(10, 30) << true << QString();
        QTest::newRow("today, later") << now << now.date() << QTime(11, 0) << true << QString();
        QTest::newRow("today, a few seconds late")
            << QDateTime(now.date(), QTime(10, 30, 5)) << now.date() << QTime(10, 30) << false
            << QStringLiteral("请指定大于系统当前时间![10:30:05 ]");
        // The day counts together with the time: 7:00 is earlier on the clock than 23:59:59 but
        // lies on the next day.
        QTest::newRow("tomorrow 7:00 late at night")
            << QDateTime(now.date(), QTime(23, 59, 59)) << now.date().addDays(1) << QTime(7, 0) << true << QString();
        // An empty message does not mean acceptance, so callers have to ask accepted() and not
        // test the refusal text.
        QTest::newRow("yesterday: refused without a word") << now << now.date().addDays(-1) << QTime(11, 0) << false
                                                          << QString();
    }

    void checkStart()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, day);
        QFETCH(QTime, start);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        const AppointmentCalendar::Start s = AppointmentCalendar::checkStart(day, start, now);
        QCOMPARE(s.accepted(), accepted);
        QCOMPARE(s.refusal, message);
        // The combined start is compared for accepted rows only; nothing is laid down here about
        // its value after a refusal.
        if (accepted)
            QCOMPARE(s.at, QDateTime(day, start));
    }

    void durationText()
    {
        QCOMPARE(AppointmentCalendar::durationText(1, 30), QStringLiteral("1小时30分钟"));
        // Zero hours are written out, so the text keeps the same two-part form for short lengths.
        QCOMPARE(AppointmentCalendar::durationText(0, 45), QStringLiteral("0小时45分钟"));
        // The column holds ten characters; the longest the helper makes fits.
        QVERIFY(AppointmentCalendar::durationText(99, 59).size() <= 10);
    }

    void countByLabel()
    {
        const QStringList labels{QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("王"), QStringLiteral("张"),
                                 QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("赵")};
        const QList<QPair<QString, int>> all = CountByLabel(labels);
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.at(0), qMakePair(QStringLiteral("王"), 3));
        QCOMPARE(all.at(1), qMakePair(QStringLiteral("李"), 2));
        // The limit includes the collecting entry: with 3, the two most frequent names stay and 张
        // and 赵, one each, merge into 其他 with 2. The sum stays 3 + 2 + 2 = 7, so no label is lost.
        const QList<QPair<QString, int>> top = CountByLabel(labels, 3);
        QCOMPARE(top.size(), 3);
        QCOMPARE(top.last(), qMakePair(QStringLiteral("其他"), 2));
        int sum = 0;
        for (const auto &p : top)
            sum += p.second;
        QCOMPARE(sum, labels.size());
        QVERIFY(CountByLabel({}).isEmpty());
    }
};

CLINIC_TEST(AppointmentCalendarTest)
#include "AppointmentCalendarTest.moc"
