/*
 * Checks the life of a processing order twice over: as rules on a State in memory, and as writes
 * to the order's row in a test database. The table-driven test feeds short step texts through
 * apply(), then asks stepOf(), stepText() and lateText() where the order stands. The database
 * tests take steps with perform(), tie an order to a bill line with linkChargeLine(), and read the
 * rows back. An empty returned text means the change was made; otherwise it holds the reason for
 * the refusal.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "OrderRows.h"

#include "denture/ProcessSteps.h"
#include "framework/RecordSet.h"

#include <QSqlQuery>
#include <QTest>

using namespace ProcessSteps;

// The steps of a processing order: their order, dates, lateness, and the link
// to the bill line that charged for it.
class ProcessStepsTest : public QObject {
    Q_OBJECT

    static Action actionOf(const QString &name)
    {
        // A name missing from the table gives a default-constructed Action, not a failure, so a
        // new step word must be added here before a row uses it.
        static const QHash<QString, Action> names{{QStringLiteral("send"), Action::Send},
                                                  {QStringLiteral("receive"), Action::Receive},
                                                  {QStringLiteral("fit"), Action::Fit},
                                                  {QStringLiteral("rework"), Action::Rework}};
        return names.value(name);
    }

private slots:
    // Steps taken in turn ("send 3": send on the 3rd of March 2024); the last
    // one's refusal, then where the order stands on 20 March.
    void steps_data()
    {
        // QTest runs steps() once for each row and hands the columns over by name, so these names
        // must match the ones in QFETCH. The order is of 1 March with 8 laboratory days.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("late");
        // Sending is due on the order date itself: from 1 to 20 March is 19 days.
        QTest::newRow("new order, not sent") << QStringList{} << QString() << QStringLiteral("待送出")
                                             << QStringLiteral("送出超期 19 天");
        QTest::newRow("at the laboratory, in time") << QStringList{"send 15"} << QString() << QStringLiteral("加工中") << QString();
        // 12 + 8 is the 20th, the day of the check; an order is late only from the day after.
        QTest::newRow("due back on the day") << QStringList{"send 12"} << QString() << QStringLiteral("加工中") << QString();
        // Due back on 2 + 8 = 10 March, so 10 days late on the 20th.
        QTest::newRow("laboratory late") << QStringList{"send 2"} << QString() << QStringLiteral("加工中")
                                         << QStringLiteral("收件超期 10 天");
        // Once it is back, lateness counts from the receipt: 1 day late on the 20th puts the
        // fitting due on the 19th, 7 days after the 12th.
        QTest::newRow("back, to be fitted") << QStringList{"send 2", "receive 12"} << QString() << QStringLiteral("待试戴")
                                            << QStringLiteral("试戴超期 1 天");
        QTest::newRow("fitted") << QStringList{"send 2", "receive 9", "fit 11"} << QString() << QStringLiteral("已试戴") << QString();
        // Rework starts a new laboratory term: 15 + 8 = 23 March, so the sending on the 2nd no
        // longer makes the order late.
        QTest::newRow("rework sends it again") << QStringList{"send 2", "receive 9", "rework 15"} << QString()
                                               << QStringLiteral("加工中") << QString();
        QTest::newRow("received before it went") << QStringList{"receive 5"} << QStringLiteral("该加工单尚未送出!")
                                                 << QStringLiteral("待送出") << QStringLiteral("送出超期 19 天");
        // The refused sending must not move the date: counted from the 3rd the order would be 9
        // days late, not 10.
        QTest::newRow("sent twice") << QStringList{"send 2", "send 3"} << QStringLiteral("该加工单已经送出!")
                                    << QStringLiteral("加工中") << QStringLiteral("收件超期 10 天");
        QTest::newRow("fitted before it came back") << QStringList{"send 2", "fit 5"} << QStringLiteral("该加工单尚未收件!")
                                                    << QStringLiteral("加工中") << QStringLiteral("收件超期 10 天");
        QTest::newRow("rework after fitting") << QStringList{"send 2", "receive 9", "fit 11", "rework 12"}
                                              << QStringLiteral("该加工单已经试戴!") << QStringLiteral("已试戴") << QString();
        QTest::newRow("sent before the order") << QStringList{"send 0"} << QStringLiteral("送出日期不能早于发生日期!")
                                               << QStringLiteral("待送出") << QStringLiteral("送出超期 19 天");
        QTest::newRow("back before it went") << QStringList{"send 5", "receive 4"} << QStringLiteral("收件日期不能早于送出日期!")
                                             << QStringLiteral("加工中") << QStringLiteral("收件超期 7 天");
    }
    void steps()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, refusal);
        QFETCH(QString, step);
        QFETCH(QString, late);
        State s;
        s.ordered = QDate(2024, 3, 1);
        s.labDays = 8;
        // Each step overwrites this answer, so a refusal can be checked for the last step of a row
        // and not for an earlier one.
        QString last;
        for (const QString &st : steps) {
            const QStringList parts = st.split(u' ');
            // Day 0 is no day of March; it becomes 29 February, the day before the order date, for
            // the row that is sent too early.
            const int day = parts.at(1).toInt();
            last = apply(s, actionOf(parts.at(0)), day == 0 ? QDate(2024, 2, 29) : QDate(2024, 3, day));
        }
        QCOMPARE(last, refusal);
        QCOMPARE(stepText(stepOf(s)), step);
        QCOMPARE(lateText(s, QDate(2024, 3, 20)), late);
    }

    // The steps are stored on the order, each under the row's lock; the list of
    // open orders leaves fitted ones out.
    void storedOnTheOrder()
    {
        TestEnv env;
        const qint64 p = OrderRows::patient(env.db, QStringLiteral("张三"), QStringLiteral("ZS"));
        QVariantMap v = OrderRows::priced(1, 100, 300);
        v.insert(QStringLiteral("Process_Patient"), p);
        v.insert(QStringLiteral("Process_Days"), 7);
        const qint64 o = OrderRows::order(env.db, v);
        const qint64 other = OrderRows::order(env.db, v);
        const QDateTime now(QDate(2024, 3, 20), QTime(9, 0));
        const auto run = [&](Action a, int day) {
            return perform(env.db, env.ctx->login, now, o, a, QDate(2024, 3, day));
        };
        QCOMPARE(run(Action::Receive, 3), QStringLiteral("该加工单尚未送出!"));
        QCOMPARE(run(Action::Send, 2), QString());
        QCOMPARE(run(Action::Receive, 9), QString());
        // Rework opens a second round, which is why a second receipt is accepted on the 15th.
        QCOMPARE(run(Action::Rework, 10), QString());
        QCOMPARE(run(Action::Receive, 15), QString());
        QCOMPARE(run(Action::Fit, 16), QString());
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Process_SentDate, Process_ReceivedDate, Process_FittedDate, "
                                                  "Process_ReworkCount, RowVersion, Process_Count FROM Oral_Process WHERE ID = ?"),
                                   {o});
        QVERIFY(q.next());
        auto day = [&](int i) { return RecordSet::convert(q.value(i), ColumnType::DateTime).toDateTime().date(); };
        // The row keeps the dates of the latest round: the rework on the 10th replaced the sending
        // on the 2nd, and the receipt on the 15th replaced the one on the 9th.
        QCOMPARE(day(0), QDate(2024, 3, 10));
        QCOMPARE(day(1), QDate(2024, 3, 15));
        QCOMPARE(day(2), QDate(2024, 3, 16));
        QCOMPARE(q.value(3).toInt(), 1);
        // Five of the six calls were stored; the receipt refused at the start did not count.
        QCOMPARE(q.value(4).toInt(), 5); // every stored step raised the row's version
        QCOMPARE(q.value(5).toInt(), 1);
        QCOMPARE(perform(env.db, env.ctx->login, now, 9999, Action::Send, QDate(2024, 3, 2)), ProcessSteps::kNoOrder);

        const ProcessOrders::Statement open = openOrders();
        QSqlQuery list = env.db.query(open.sql, open.values);
        QList<qint64> ids;
        while (list.next())
            ids << list.value(0).toLongLong();
        QCOMPARE(ids, QList<qint64>{other});
    }

    void linkedToItsPatientsBillLine()
    {
        TestEnv env;
        const qint64 p = OrderRows::patient(env.db, QStringLiteral("张三"), QStringLiteral("ZS"));
        const qint64 q = OrderRows::patient(env.db, QStringLiteral("李四"), QStringLiteral("LS"));
        QVariantMap v = OrderRows::priced(1, 100, 300);
        v.insert(QStringLiteral("Process_Patient"), p);
        const qint64 o = OrderRows::order(env.db, v);
        auto line = [&](qint64 patient, const char *number) {
            return env.db.insertRow(QStringLiteral("Oral_Charge"), {{QStringLiteral("Charge_dh"), QString::fromLatin1(number)},
                                                                    {QStringLiteral("Patient_id"), patient}});
        };
        const qint64 own = line(p, "A1"), foreign = line(q, "B1");
        const QDateTime now(QDate(2024, 3, 20), QTime(9, 0));
        auto linked = [&] { return env.db.scalar(QStringLiteral("SELECT Process_ChargeLine FROM Oral_Process WHERE ID = ?"), {o}); };
        QCOMPARE(linkChargeLine(env.db, env.ctx->login, now, o, foreign), ProcessSteps::kNotOurLine);
        // The refusal must leave the column NULL, not just return its message.
        QVERIFY(linked().isNull());
        QCOMPARE(linkChargeLine(env.db, env.ctx->login, now, o, own), QString());
        QCOMPARE(linked().toLongLong(), own);
        const ProcessOrders::Statement open = openOrders();
        QSqlQuery list = env.db.query(open.sql, open.values);
        QVERIFY(list.next());
        QCOMPARE(list.value(QStringLiteral("Charge_dh")).toString(), QStringLiteral("A1"));
        const ProcessOrders::Statement lines = chargeLinesOf(p);
        QSqlQuery ql = env.db.query(lines.sql, lines.values);
        QVERIFY(ql.next());
        QCOMPARE(ql.value(0).toLongLong(), own);
        // The other patient's line B1 is left out, while A1 is still offered although an order
        // already holds it.
        QVERIFY(!ql.next());
        // Line ID 0 takes the link off again, and the column goes back to NULL instead of holding
        // 0.
        QCOMPARE(linkChargeLine(env.db, env.ctx->login, now, o, 0), QString());
        QVERIFY(linked().isNull());
    }
};

CLINIC_TEST(ProcessStepsTest)
#include "ProcessStepsTest.moc"
