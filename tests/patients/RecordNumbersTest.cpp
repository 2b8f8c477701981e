/*
 * Checks how record numbers are formed, continued and rewritten. The tests fill Oral_Patient with
 * chosen numbers in a known order, call RecordNumbers and compare the result or the whole column
 * afterwards. Order matters throughout, because the sequence goes on from the newest patient and
 * renumbering counts by creation. The prefix tests pass a fixed date, so their results do not
 * depend on the day they run.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/Builders.h"

#include "patients/RecordNumbers.h"
#include "common/IniFile.h"

#include <QSqlQuery>
#include <QTest>

// Record numbers: the prefix, the next sequence number and renumbering.
class RecordNumbersTest : public QObject {
    Q_OBJECT

    using RN = RecordNumbers;

    // Creates one patient per number, in list order. A null string is stored as a database NULL,
    // which stands for a patient without a number.
    static void addPatients(TestEnv &env, const QStringList &numbers)
    {
        int i = 0;
        for (const QString &n : numbers)
            addPatient(env.db, QStringLiteral("患者%1").arg(++i),
                       {{QStringLiteral("hz_blh"), n.isNull() ? QVariant() : QVariant(n)}});
    }

    // More rows than one statement writes.
    static QStringList addManyPatients(TestEnv &env)
    {
        QStringList stored;
        // Gives 2024030510000 to 2024030510449: 13 digits and no underscore, so a sequence can be
        // appended to each.
        for (int i = 0; i < 450; ++i)
            stored << QStringLiteral("202403051%1").arg(i, 4, 10, QChar(u'0'));
        addPatients(env, stored);
        return stored;
    }

    static QStringList numbers(TestEnv &env)
    {
        QStringList out;
        // Ordering by ID gives the order of creation, so position i belongs to the patient created
        // as number i + 1.
        QSqlQuery q = env.db.query(QStringLiteral("SELECT hz_blh FROM Oral_Patient ORDER BY ID"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private slots:
    void nextSequence_data()
    {
        QTest::addColumn<QStringList>("stored"); // in the order the patients were created
        QTest::addColumn<qint64>("next");
        QTest::newRow("no patients") << QStringList() << qint64(1);
        QTest::newRow("plain sequence") << QStringList{"7", "8"} << qint64(9);
        QTest::newRow("the newest counts, not the largest") << QStringList{"90", "12"} << qint64(13);
        // The part after the underscore goes on from 17 to 18. A new day does not restart it.
        QTest::newRow("day prefix carries on") << QStringList{"2011414_16", "2011415_17"} << qint64(18);
        QTest::newRow("2011415_9 gives 10") << QStringList{"2011415_9"} << qint64(10);
        // The parts are 2011, 41 and x. The middle one counts, which gives 42.
        QTest::newRow("only between first and second _") << QStringList{"2011_41_x"} << qint64(42);
        QStringList many;
        for (int i = 0; i < 56; ++i)
            many << QStringLiteral("2024030510%1").arg(1000 + i);
        many << QStringLiteral("20240305103059"); // a date and time written as digits
        QTest::newRow("14 digits: count + 1") << many << qint64(58);
        QTest::newRow("odd number: after the largest sequence")
            << QStringList{"2011415_17", "2011415_3", "abc"} << qint64(18);
        QTest::newRow("odd sequence part: after the largest sequence")
            << QStringList{"12", "2011415_20", "2011415_x"} << qint64(21);
        QTest::newRow("empty number: after the largest sequence") << QStringList{"4", QString()} << qint64(5);
        // Neither of the two numbers has a sequence, so the count of 2 gives 3.
        QTest::newRow("nothing usable: count + 1") << QStringList{"abc", "x_y"} << qint64(3);
    }
    void nextSequence()
    {
        QFETCH(QStringList, stored);
        QFETCH(qint64, next);
        TestEnv env;
        addPatients(env, stored);
        QCOMPARE(RN::nextSequence(env.db), next);
    }

    void newNumberUsesTheSampleBeforeItsUnderscore()
    {
        QCOMPARE(RN::newNumber(QString(), 1), QStringLiteral("1"));
        QCOMPARE(RN::newNumber(QStringLiteral("2011415_1"), 1), QStringLiteral("2011415_1"));
        // The sample's own 1 is replaced by the given 18. What stands before the underscore is
        // kept.
        QCOMPARE(RN::newNumber(QStringLiteral("2011416_1"), 18), QStringLiteral("2011416_18"));
        // An empty prefix still keeps its underscore, unlike the empty sample above, which gives
        // the bare number.
        QCOMPARE(RN::newNumber(QStringLiteral("_1"), 5), QStringLiteral("_5"));
    }

    void prefixFromSettings_data()
    {
        QTest::addColumn<QStringList>("keys"); // 年, 月, 日; null: no key
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("ticks");
        // Month and day are written without leading zeros: 15 April 2011 becomes 2011415. A
        // missing key counts as ticked.
        QTest::newRow("no settings: year, month and day") << QStringList{QString(), QString(), QString()} << "2011415_1"
                                                          << "YMD";
        QTest::newRow("year and month") << QStringList{"-1", "-1", "0"} << "20114_1"
                                        << "YM-";
        QTest::newRow("year") << QStringList{"-1", "0", "0"} << "2011_1"
                              << "Y--";
        // With nothing ticked the sample is empty and has no underscore either.
        QTest::newRow("none") << QStringList{"0", "0", "0"} << ""
                              << "---";
        QTest::newRow("day keeps its parents ticked") << QStringList{"0", "0", "-1"} << "2011415_1"
                                                      << "YMD";
    }
    void prefixFromSettings()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, sample);
        QFETCH(QString, ticks);
        TestEnv env;
        const QString names[] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
        for (int i = 0; i < 3; ++i)
            if (!keys.at(i).isNull())
                env.context().setSetting(QStringLiteral("blhqz"), names[i], keys.at(i));
        const RN::Prefix p = RN::fromSettings(env.context(), QDate(2011, 4, 15));
        QCOMPARE(p.sample, sample);
        QCOMPARE(QString(p.year ? u'Y' : u'-') + (p.month ? u'M' : u'-') + (p.day ? u'D' : u'-'), ticks);

        // Saved and read back, the same parts.
        QVERIFY(RN::saveSettings(env.context(), p));
        QCOMPARE(RN::fromSettings(env.context(), QDate(2011, 4, 15)), p);
        // Read straight from the file, so a mistake made alike in saving and loading would still
        // show. In the row with just the day set, the year is now saved as -1.
        QCOMPARE(IniFile::read(env.folder.dentraFile(), QStringLiteral("blhqz"), QStringLiteral("年")),
                 p.year ? QStringLiteral("-1") : QStringLiteral("0"));
    }

    void ticksStayNested_data()
    {
        QTest::addColumn<QString>("start"); // ticks before
        QTest::addColumn<int>("part");      // 0 年, 1 月, 2 日
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<QString>("sample");
        QTest::newRow("tick 年") << "---" << 0 << true << "Y--" << "2011_1";
        // Unticking a part also unticks the finer ones below it, and ticking one ticks the coarser
        // ones above it. The underscore stays here even with no part left.
        QTest::newRow("untick 年") << "YMD" << 0 << false << "---" << "_1";
        QTest::newRow("tick 月") << "---" << 1 << true << "YM-" << "20114_1";
        QTest::newRow("untick 月") << "YMD" << 1 << false << "Y--" << "2011_1";
        QTest::newRow("tick 日") << "---" << 2 << true << "YMD" << "2011415_1";
        QTest::newRow("untick 日") << "YMD" << 2 << false << "YM-" << "20114_1";
    }
    void ticksStayNested()
    {
        QFETCH(QString, start);
        QFETCH(int, part);
        QFETCH(bool, on);
        QFETCH(QString, ticks);
        QFETCH(QString, sample);
        // The sample is left unset, so the expected one has to be built from the new ticks and the
        // date.
        RN::Prefix p;
        p.year = start[0] == u'Y';
        p.month = start[1] == u'M';
        p.day = start[2] == u'D';
        // The cast relies on the enum's values being 0, 1 and 2 in the order of the table's part
        // column.
        const RN::Prefix t = RN::toggled(p, RN::Part(part), on, QDate(2011, 4, 15));
        QCOMPARE(QString(t.year ? u'Y' : u'-') + (t.month ? u'M' : u'-') + (t.day ? u'D' : u'-'), ticks);
        QCOMPARE(t.sample, sample);
    }

    void renumberAsSequence()
    {
        TestEnv env;
        // A number with a sequence, an unusable one, a missing one and a date with time: this mode
        // replaces them whatever they hold.
        addPatients(env, {"2011415_3", "x", QString(), "20240305103059"});
        QList<int> seen;
        const RN::RenumberResult r =
            RN::renumber(env.db, RN::RenumberMode::Sequence, [&](int done, int total) {
                // A failing QCOMPARE leaves just this lambda. The test is still marked as failed,
                // but the renumbering runs on.
                QCOMPARE(total, 4);
                seen << done;
            });
        QCOMPARE(r.outcome, RN::Outcome::Done);
        QCOMPARE(r.rows, 4);
        QCOMPARE(numbers(env), (QStringList{"1", "2", "3", "4"}));
        // Progress is reported once before any row is done and again when all four are.
        QCOMPARE(seen.first(), 0);
        QCOMPARE(seen.last(), 4);
        QCOMPARE(RN::nextSequence(env.db), 5);
    }

    void cancelledRenumberingChangesNothing()
    {
        TestEnv env;
        const QStringList stored = addManyPatients(env);
        int asked = 0;
        // Stopped after the first batch was written: the transaction takes it back.
        const RN::RenumberResult r = RN::renumber(env.db, RN::RenumberMode::Sequence, {}, [&] { return ++asked > 1; });
        QCOMPARE(r.outcome, RN::Outcome::Cancelled);
        QCOMPARE(r.rows, 0);
        // Not asked again after the yes.
        QCOMPARE(asked, 2);
        QCOMPARE(numbers(env), stored);
    }

    void renumberAppendingASequence()
    {
        TestEnv env;
        addManyPatients(env);
        const RN::RenumberResult r = RN::renumber(env.db, RN::RenumberMode::AppendSequence);
        QCOMPARE(r.outcome, RN::Outcome::Done);
        const QStringList now = numbers(env);
        QCOMPARE(now.size(), 450);
        QCOMPARE(now.first(), QStringLiteral("2024030510000_1"));
        // Index 201 is the 202nd patient. The count runs on over the batches, as the last number
        // with 450 confirms.
        QCOMPARE(now.at(201), QStringLiteral("2024030510201_202"));
        QCOMPARE(now.last(), QStringLiteral("2024030510449_450"));
        QCOMPARE(RN::nextSequence(env.db), 451);
    }

    void renumberRefusals_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("outcome");
        // The first patient's number decides. The second one in the test could take a sequence,
        // but is left alone as well.
        QTest::newRow("15 is a plain sequence") << "15" << int(RN::Outcome::SequenceOnly);
        QTest::newRow("2011415_3 has its sequence") << "2011415_3" << int(RN::Outcome::AlreadyAppended);
        QTest::newRow("no number at all") << QString() << int(RN::Outcome::SequenceOnly);
    }
    void renumberRefusals()
    {
        QFETCH(QString, first);
        QFETCH(int, outcome);
        TestEnv env;
        addPatients(env, {first, "20240305103059"});
        const RN::RenumberResult r = RN::renumber(env.db, RN::RenumberMode::AppendSequence);
        QCOMPARE(int(r.outcome), outcome);
        // A missing number is read back as an empty string, which Qt treats as equal to the null
        // one put in.
        QCOMPARE(numbers(env), (QStringList{first, "20240305103059"}));
    }

    void renumberIsAllOrNothing()
    {
        TestEnv env;
        // The last number cannot take "_2": it would be longer than the column holds.
        addPatients(env, {"2024030510305", "12345678901234567890"});
        const RN::RenumberResult r = RN::renumber(env.db, RN::RenumberMode::AppendSequence);
        QCOMPARE(r.outcome, RN::Outcome::Failed);
        QVERIFY(!r.error.isEmpty());
        // The first number could have become 2024030510305_1. It must be unchanged too, since the
        // second one failed.
        QCOMPARE(numbers(env), (QStringList{"2024030510305", "12345678901234567890"}));
    }

    void renumberingNobodyIsDone()
    {
        TestEnv env;
        // Having no patients counts as done with 0 rows, whereas a first patient without a number
        // is a refusal.
        const RN::RenumberResult r = RN::renumber(env.db, RN::RenumberMode::AppendSequence);
        QCOMPARE(r.outcome, RN::Outcome::Done);
        QCOMPARE(r.rows, 0);
    }
};

CLINIC_TEST(RecordNumbersTest)
#include "RecordNumbersTest.moc"
