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
        const QDate none;
        QTest::newRow("plain") << QDate(2024, 3, 15) << none << none << 6 << QDate(2024, 9, 15);
        QTest::newRow("31 Jan to a leap February") << QDate(2024, 1, 31) << none << none << 1 << QDate(2024, 2, 29);
        QTest::newRow("31 Jan to a common February") << QDate(2023, 1, 31) << none << none << 1 << QDate(2023, 2, 28);
        QTest::newRow("31 Aug to February") << QDate(2024, 8, 31) << none << none << 6 << QDate(2025, 2, 28);
        QTest::newRow("leap day, a year on") << QDate(2024, 2, 29) << none << none << 12 << QDate(2025, 2, 28);
        QTest::newRow("leap day, four years on") << QDate(2024, 2, 29) << none << none << 48 << QDate(2028, 2, 29);
        QTest::newRow("31 Oct to 30 Nov") << QDate(2023, 10, 31) << none << none << 1 << QDate(2023, 11, 30);
        QTest::newRow("a later bill counts") << QDate(2024, 1, 10) << QDate(2024, 2, 20) << none << 6 << QDate(2024, 8, 20);
        QTest::newRow("a later visit counts") << QDate(2024, 2, 20) << QDate(2024, 1, 10) << none << 6 << QDate(2024, 8, 20);
        QTest::newRow("only a bill") << none << QDate(2024, 1, 10) << QDate(2020, 1, 1) << 3 << QDate(2024, 4, 10);
        QTest::newRow("no visit: from the first visit") << none << none << QDate(2023, 11, 30) << 3 << QDate(2024, 2, 29);
        QTest::newRow("no visit, no first visit") << none << none << none << 6 << none;
        QTest::newRow("no interval") << QDate(2024, 1, 10) << none << none << 0 << none;
    }
    void dueDates()
    {
        QFETCH(QDate, visit);
        QFETCH(QDate, bill);
        QFETCH(QDate, first);
        QFETCH(int, months);
        QFETCH(QDate, due);
        QCOMPARE(Recalls::dueDate(Recalls::lastSeen(visit, bill, first), months), due);
    }

    // The patient record's next recall, from what is stored.
    void nextRecallFromTheStore()
    {
        TestEnv env;
        const qint64 seen = patient(env, {QStringLiteral("张三"), 0, 6, QDate(2020, 5, 1)});
        visit(env, seen, QDate(2023, 8, 31));
        visit(env, seen, QDate(2023, 2, 1));
        bill(env, seen, QDate(2023, 7, 15));
        const qint64 never = patient(env, {QStringLiteral("李四"), 0, 3, QDate(2023, 11, 30)});
        const qint64 none = patient(env, {QStringLiteral("王五"), 0, 0, QDate(2023, 11, 30)});
        visit(env, none, QDate(2024, 1, 1));
        QCOMPARE(Recalls::nextRecall(env.db, seen), QDate(2024, 2, 29));
        QCOMPARE(Recalls::nextRecall(env.db, never), QDate(2024, 2, 29));
        QVERIFY(!Recalls::nextRecall(env.db, none).isValid());
        QVERIFY(!Recalls::nextRecall(env.db, 9999).isValid());
        // A visit stored later moves it at once.
        visit(env, never, QDate(2024, 3, 5));
        QCOMPARE(Recalls::nextRecall(env.db, never), QDate(2024, 6, 5));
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
        QTest::newRow("unknown outcome") << QStringLiteral("其他") << QString() << QStringLiteral("请选择回访结果!");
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
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Patient_ID, Call_Date, Call_Result, Call_Memo, CREATEMAN FROM Oral_RecallCall"));
        if (!refusal.isEmpty()) {
            QVERIFY(!q.next());
            return;
        }
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), p);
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
        patient(env, {QStringLiteral("李四"), 0, 0, QDate(2023, 9, 1)});
        const QDateTime first(QDate(2024, 3, 1), QTime(9, 0)), second(QDate(2024, 3, 4), QTime(9, 0));
        QVERIFY(Recalls::recordCall(env.db, env.ctx->login, p, first, QStringLiteral("无人接听"), {}).isEmpty());
        QVERIFY(Recalls::recordCall(env.db, env.ctx->login, p, second, QStringLiteral("已预约"), QStringLiteral("3月8日")).isEmpty());
        for (const auto &doctorFilter : {std::optional<qint64>(), std::optional<qint64>(d)}) {
            const ListStatement s = Recalls::listStatement(doctorFilter);
            QSqlQuery q = env.db.query(s.sql, s.values);
            QVERIFY(q.next());
            QCOMPARE(q.value(QStringLiteral("hz_Name")).toString(), QStringLiteral("张三"));
            QCOMPARE(q.value(QStringLiteral("Doctor_Name")).toString(), QStringLiteral("李医生"));
            QCOMPARE(q.value(QStringLiteral("Call_Result")).toString(), QStringLiteral("已预约"));
            QCOMPARE(q.value(QStringLiteral("Call_Memo")).toString(), QStringLiteral("3月8日"));
            QVERIFY(!q.next());
        }
        const ListStatement other = Recalls::listStatement(d + 1);
        QVERIFY(!env.db.query(other.sql, other.values).next());

        QCOMPARE(DeleteGuard::dependantsNote(env.db, QStringLiteral("Oral_Patient"), p), QStringLiteral("同时删除该患者的回访记录 2 条。"));
        DeleteGuard::deleteRow(env.db, QStringLiteral("Oral_Patient"), p);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_RecallCall")).toInt(), 0);
    }
};

CLINIC_TEST(RecallsTest)
#include "RecallsTest.moc"
