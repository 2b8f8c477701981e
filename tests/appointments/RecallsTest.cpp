/*
 * Checks how a patient's next recall day is worked out, how it follows later changes to the data,
 * and how calls about it are recorded and listed. The base is the later of the last visit and last
 * bill, or the first date if there is neither, plus the interval in months. The tests write
 * visits, bills and patients straight to the database and read the result through Recalls, so the
 * due day has to be kept up without help from the calling code. The statements for the due range
 * and the list are run as they are returned, with their own values.
 */
#include "support/ClinicRows.h"
#include "support/TestEnv.h"
#include "support/TestMain.h"

#include "patients/Recalls.h"
#include "data/DeleteGuard.h"
#include "framework/RecordSet.h"

#include <QSqlQuery>
#include <QTest>

using namespace ClinicRows;

// Recall due days, and the calls kept for them.
class RecallsTest : public QObject {
    Q_OBJECT
private slots:
    void dueDates_data()
    {
        QTest::addColumn<QDate>("visit");
        QTest::addColumn<QDate>("bill");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("due");
        // An invalid date, used both for an input that is absent and for the expected answer when
        // no due day exists.
        const QDate none;
        QTest::newRow("plain") << QDate(2024, 3, 15) << none << none << 6 << QDate(2024, 9, 15);
        // A day the target month lacks becomes its last day: 31 January plus one month gives the
        // 29th in 2024 and, in the next row, the 28th in 2023.
        QTest::newRow("31 Jan to a leap February") << QDate(2024, 1, 31) << none << none << 1 << QDate(2024, 2, 29);
        QTest::newRow("31 Jan to a common February") << QDate(2023, 1, 31) << none << none << 1 << QDate(2023, 2, 28);
        QTest::newRow("31 Aug to February") << QDate(2024, 8, 31) << none << none << 6 << QDate(2025, 2, 28);
        QTest::newRow("leap day, a year on") << QDate(2024, 2, 29) << none << none << 12 << QDate(2025, 2, 28);
        // 48 months lead to another leap year, so the 29th exists and is kept; 12 months, in the
        // row above, had to fall back to the 28th.
        QTest::newRow("leap day, four years on") << QDate(2024, 2, 29) << none << none << 48 << QDate(2028, 2, 29);
        QTest::newRow("31 Oct to 30 Nov") << QDate(2023, 10, 31) << none << none << 1 << QDate(2023, 11, 30);
        QTest::newRow("a later bill counts") << QDate(2024, 1, 10) << QDate(2024, 2, 20) << none << 6 << QDate(2024, 8, 20);
        QTest::newRow("a later visit counts") << QDate(2024, 2, 20) << QDate(2024, 1, 10) << none << 6 << QDate(2024, 8, 20);
        // The first date is passed over as soon as there is a bill; counted from it, the answer
        // would be 1 April 2020.
        QTest::newRow("only a bill") << none << QDate(2024, 1, 10) << QDate(2020, 1, 1) << 3 << QDate(2024, 4, 10);
        QTest::newRow("no visit: from the first visit") << none << none << QDate(2023, 11, 30) << 3 << QDate(2024, 2, 29);
        QTest::newRow("no visit, no first visit") << none << none << none << 6 << none;
        // An interval of 0 means no recall, however recent the visit.
        QTest::newRow("no interval") << QDate(2024, 1, 10) << none << none << 0 << none;
    }
    void dueDates()
    {
        QFETCH(QDate, visit);
        QFETCH(QDate, bill);
        QFETCH(QDate, first);
        QFETCH(int, months);
        QFETCH(QDate, due);
        TestEnv env;
        const qint64 p = patient(env, {QStringLiteral("张三"), 0, months, first});
        // The fetched dates hide the helpers of the same name, hence the qualified calls. An
        // invalid date stands for no row at all and must not be stored.
        if (visit.isValid())
            ClinicRows::visit(env, p, visit);
        if (bill.isValid())
            ClinicRows::bill(env, p, bill);
        QCOMPARE(Recalls::nextRecall(env.db, p), due);
    }

    // The patient record's next recall, from what is stored.
    void nextRecallFromTheStore()
    {
        TestEnv env;
        const qint64 seen = patient(env, {QStringLiteral("张三"), 0, 6, QDate(2020, 5, 1)});
        // The newest visit is stored first on purpose: the latest day has to win, not the row
        // added last. 31 August plus 6 months gives 29 February 2024.
        visit(env, seen, QDate(2023, 8, 31));
        visit(env, seen, QDate(2023, 2, 1));
        bill(env, seen, QDate(2023, 7, 15));
        const qint64 never = patient(env, {QStringLiteral("李四"), 0, 3, QDate(2023, 11, 30)});
        const qint64 none = patient(env, {QStringLiteral("王五"), 0, 0, QDate(2023, 11, 30)});
        visit(env, none, QDate(2024, 1, 1));
        QCOMPARE(Recalls::nextRecall(env.db, seen), QDate(2024, 2, 29));
        QCOMPARE(Recalls::nextRecall(env.db, never), QDate(2024, 2, 29));
        QVERIFY(!Recalls::nextRecall(env.db, none).isValid());
        // An unknown patient gives an invalid date, the same answer as a patient without an
        // interval.
        QVERIFY(!Recalls::nextRecall(env.db, 9999).isValid());
        // A visit stored later moves it at once.
        visit(env, never, QDate(2024, 3, 5));
        // The visit takes over from the first date: 5 March plus 3 months is 5 June.
        QCOMPARE(Recalls::nextRecall(env.db, never), QDate(2024, 6, 5));
    }

    // The store keeps the due day itself: every way a visit or bill can change
    // moves it, for the patient it left as well as the one it went to.
    void dueDayFollowsVisitsAndBills()
    {
        TestEnv env;
        const qint64 a = patient(env, {QStringLiteral("张三"), 0, 6, QDate(2020, 5, 1)});
        const qint64 b = patient(env, {QStringLiteral("李四"), 0, 3, QDate(2023, 1, 1)});
        // Stored directly and not through visit(), to give the visit an hour of its own.
        const qint64 late = env.db.insertRow(QStringLiteral("fuZheng"), {{QStringLiteral("hz_id"), a},
                                                                         {QStringLiteral("fz_date"), QDateTime(QDate(2023, 8, 31), QTime(15, 30))}});
        const qint64 charge = bill(env, a, QDate(2023, 7, 15));
        visit(env, b, QDate(2023, 5, 1));
        // Asks the database anew at each call, so the checks below see the state after the
        // statement just run.
        auto due = [&](qint64 p) { return Recalls::nextRecall(env.db, p); };
        QCOMPARE(due(a), QDate(2024, 2, 29)); // the visit's hour does not count
        QCOMPARE(due(b), QDate(2023, 8, 1));

        // A change to a column that has no bearing on the due day must leave it alone.
        env.db.exec(QStringLiteral("UPDATE fuZheng SET zhushu = ? WHERE ID = ?"), {QStringLiteral("牙痛"), late});
        QCOMPARE(due(a), QDate(2024, 2, 29));
        env.db.exec(QStringLiteral("DELETE FROM fuZheng WHERE ID = ?"), {late}); // a visit deleted
        // With the visit gone the bill of 15 July is the latest: plus 6 months, 15 January.
        QCOMPARE(due(a), QDate(2024, 1, 15));
        env.db.updateRow(QStringLiteral("Oral_ChargeMain"), charge, {{QStringLiteral("CREATEDATE"), QDateTime(QDate(2023, 8, 31), QTime(0, 0))}});
        QCOMPARE(due(a), QDate(2024, 2, 29)); // a bill's day corrected
        env.db.updateRow(QStringLiteral("Oral_ChargeMain"), charge, {{QStringLiteral("Patient_id"), b}});
        // Nothing is left for this patient but the first date, 1 May 2020, plus 6 months.
        QCOMPARE(due(a), QDate(2020, 11, 1)); // a bill moved away: back to the first visit
        // The bill of 31 August is later than the visit of 1 May; plus 3 months it would be 31
        // November, so the 30th.
        QCOMPARE(due(b), QDate(2023, 11, 30));
        env.db.exec(QStringLiteral("DELETE FROM Oral_ChargeMain WHERE ID = ?"), {charge});
        // Back to the visit of 1 May 2023 plus 3 months.
        QCOMPARE(due(b), QDate(2023, 8, 1));
        const qint64 moved = visit(env, b, QDate(2024, 1, 31));
        // 31 January plus 3 months would be 31 April, so the 30th.
        QCOMPARE(due(b), QDate(2024, 4, 30));
        env.db.updateRow(QStringLiteral("fuZheng"), moved, {{QStringLiteral("hz_id"), a}}); // a visit moved to another patient
        // The same visit now counts with the other patient's interval of 6 months, giving 31 July,
        // while the patient it left returns to the earlier visit.
        QCOMPARE(due(a), QDate(2024, 7, 31));
        QCOMPARE(due(b), QDate(2023, 8, 1));

        // The interval and the first visit move it too.
        env.db.updateRow(QStringLiteral("Oral_Patient"), a, {{QStringLiteral("hz_RecallMonths"), 1}});
        // The visit of 31 January stays the base, now with one month.
        QCOMPARE(due(a), QDate(2024, 2, 29));
        // A QVariant that has a type but no value is bound as SQL NULL, so this removes the
        // interval instead of setting it to 0.
        env.db.updateRow(QStringLiteral("Oral_Patient"), a, {{QStringLiteral("hz_RecallMonths"), QVariant(QMetaType::fromType<int>())}});
        QVERIFY(!due(a).isValid());
        // The stored column itself must be emptied; an old day left there would keep the patient
        // in the due range.
        QVERIFY(env.db.scalar(QStringLiteral("SELECT hz_RecallDue FROM Oral_Patient WHERE ID = ?"), {a}).isNull());
        const qint64 c = patient(env, {QStringLiteral("王五"), 0, 2, QDate()});
        QVERIFY(!due(c).isValid());
        // The interval of 2 months was there already, and the first date completes it: 31 December
        // plus 2 months gives 29 February.
        env.db.updateRow(QStringLiteral("Oral_Patient"), c, {{QStringLiteral("hz_firstDate"), QDateTime(QDate(2023, 12, 31), QTime(0, 0))}});
        QCOMPARE(due(c), QDate(2024, 2, 29));
    }

    // Visits stored before their patient (an import) count once he is stored.
    void patientStoredAfterHisVisits()
    {
        TestEnv env;
        // No patient 500 exists yet, so at this moment there is no row whose due day could be set.
        visit(env, 500, QDate(2023, 10, 31));
        // The id is given explicitly so that the new patient matches the waiting visit. No first
        // date is stored, so the due day can come from that visit alone: 31 October plus 4 months.
        env.db.exec(QStringLiteral("INSERT INTO Oral_Patient (ID, hz_Name, hz_RecallMonths) VALUES (?, ?, ?)"),
                    {500, QStringLiteral("赵六"), 4});
        QCOMPARE(Recalls::nextRecall(env.db, 500), QDate(2024, 2, 29));
    }

    // The due range reads those due within it, earliest first; with overdue
    // everything before as well; never those without a due day.
    void dueStatementRange()
    {
        TestEnv env;
        const qint64 d = doctor(env, QStringLiteral("李医生"));
        const qint64 early = patient(env, {QStringLiteral("甲"), d, 3, QDate(2023, 11, 30)}); // 2024-02-29
        const qint64 edge = patient(env, {QStringLiteral("乙"), 0, 6, QDate(2023, 9, 5)});    // 2024-03-05
        // Due on the last day of the range asked for below; the next patient, one day later, must
        // stay out.
        const qint64 end = patient(env, {QStringLiteral("丙"), d, 1, QDate(2024, 2, 12)});    // 2024-03-12
        patient(env, {QStringLiteral("丁"), d, 1, QDate(2024, 2, 13)});                       // 2024-03-13
        // This patient has no interval and the next one no first date, so neither has a due day,
        // and neither may appear even when overdue ones are included.
        patient(env, {QStringLiteral("戊"), d, 0, QDate(2024, 1, 1)});
        patient(env, {QStringLiteral("己"), d, 6, QDate()});
        // Runs a statement with its own bound values and keeps the order of the rows, so sorting
        // is checked too.
        auto ids = [&](const ListStatement &s) {
            QList<qint64> out;
            QSqlQuery q = env.db.query(s.sql, s.values);
            while (q.next())
                out << q.value(QStringLiteral("ID")).toLongLong();
            return out;
        };
        const QDate from(2024, 3, 5), to(2024, 3, 12);
        QCOMPARE(ids(Recalls::dueStatement(from, to, false)), (QList<qint64>{edge, end}));
        QCOMPARE(ids(Recalls::dueStatement(from, to, true)), (QList<qint64>{early, edge, end}));
        // 乙 has no doctor and drops out, although the due day lies in the range.
        QCOMPARE(ids(Recalls::dueStatement(from, to, true, d)), (QList<qint64>{early, end}));
    }

    void callOutcomes_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("reached") << QStringLiteral("已联系") << QStringLiteral("下周再约") << QString();
        QTest::newRow("booked") << QStringLiteral("已预约") << QString() << QString();
        QTest::newRow("no answer") << QStringLiteral("无人接听") << QString() << QString();
        QTest::newRow("declined") << QStringLiteral("拒绝") << QStringLiteral("已在外院治疗") << QString();
        QTest::newRow("no outcome") << QString() << QStringLiteral("x") << QStringLiteral("请选择回访结果!");
        // An outcome outside the known ones is refused with the same text as a missing one.
        QTest::newRow("unknown outcome") << QStringLiteral("其他") << QString() << QStringLiteral("请选择回访结果!");
        // The limit counts characters, not bytes: 200 Chinese characters pass, as the next row
        // shows, and 201 do not.
        QTest::newRow("memo too long") << QStringLiteral("已联系") << QString(201, u'字') << QStringLiteral("回访备注不能超过200个字!");
        QTest::newRow("memo at the limit") << QStringLiteral("已联系") << QString(200, u'字') << QString();
    }
    void callOutcomes()
    {
        QFETCH(QString, result);
        QFETCH(QString, memo);
        QFETCH(QString, refusal);
        TestEnv env;
        const qint64 p = patient(env, {QStringLiteral("张三"), 0, 6, QDate(2023, 9, 1)});
        const QDateTime at(QDate(2024, 3, 5), QTime(9, 15));
        QCOMPARE(Recalls::recordCall(env.db, env.ctx->login, p, at, result, memo), refusal);
        // Reads the whole table without a condition, so the closing check also proves that a
        // single call was stored.
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Patient_ID, Call_Date, Call_Result, Call_Memo, CREATEMAN FROM Oral_RecallCall"));
        if (!refusal.isEmpty()) {
            QVERIFY(!q.next());
            return;
        }
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), p);
        // The moment passed in is kept to the minute, not just the day.
        QCOMPARE(RecordSet::convert(q.value(1), ColumnType::DateTime).toDateTime(), at);
        QCOMPARE(q.value(2).toString(), result);
        QCOMPARE(q.value(3).toString(), memo);
        QCOMPARE(q.value(4).toString(), env.ctx->login.CurrentUserName);
        QVERIFY(!q.next());
    }

    // The list statement carries what the due day is worked out from and the
    // last call; a patient's calls go with him when he is deleted.
    void listCarriesTheLastCall()
    {
        TestEnv env;
        const qint64 d = doctor(env, QStringLiteral("李医生"));
        const qint64 p = patient(env, {QStringLiteral("张三"), d, 6, QDate(2023, 9, 1)});
        // Without an interval this patient must stay off the list, even when no doctor is asked
        // for.
        patient(env, {QStringLiteral("李四"), 0, 0, QDate(2023, 9, 1)});
        const QDateTime first(QDate(2024, 3, 1), QTime(9, 0)), second(QDate(2024, 3, 4), QTime(9, 0));
        // An empty memo is accepted. The later call must replace this one in the list without
        // removing it from the table.
        QVERIFY(Recalls::recordCall(env.db, env.ctx->login, p, first, QStringLiteral("无人接听"), {}).isEmpty());
        QVERIFY(Recalls::recordCall(env.db, env.ctx->login, p, second, QStringLiteral("已预约"), QStringLiteral("3月8日")).isEmpty());
        // An empty optional asks for any doctor's patients. Both forms must give the same single
        // row, as 张三 is the sole patient with an interval and belongs to this doctor.
        for (const auto &doctorFilter : {std::optional<qint64>(), std::optional<qint64>(d)}) {
            const ListStatement s = Recalls::listStatement(doctorFilter);
            QSqlQuery q = env.db.query(s.sql, s.values);
            QVERIFY(q.next());
            QCOMPARE(q.value(QStringLiteral("hz_Name")).toString(), QStringLiteral("张三"));
            QCOMPARE(q.value(QStringLiteral("Doctor_Name")).toString(), QStringLiteral("李医生"));
            QCOMPARE(q.value(QStringLiteral("Call_Result")).toString(), QStringLiteral("已预约"));
            QCOMPARE(q.value(QStringLiteral("Call_Memo")).toString(), QStringLiteral("3月8日"));
            // Two calls are stored, and they must not turn the patient into two rows.
            QVERIFY(!q.next());
        }
        // An id that no patient carries as doctor, so the filter has to leave nothing.
        const ListStatement other = Recalls::listStatement(d + 1);
        QVERIFY(!env.db.query(other.sql, other.values).next());

        // Asked before deleting, while the calls can still be counted; both count, not just the
        // last one shown in the list.
        QCOMPARE(DeleteGuard::dependantsNote(env.db, QStringLiteral("Oral_Patient"), p), QStringLiteral("同时删除该患者的回访记录 2 条。"));
        DeleteGuard::deleteRow(env.db, QStringLiteral("Oral_Patient"), p);
        // The delete names the patient alone, and his calls must be gone with him.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_RecallCall")).toInt(), 0);
    }
};

CLINIC_TEST(RecallsTest)
#include "RecallsTest.moc"
