/*
 * Exercises RevisitRecords straight against a test database: numbering the next visit, storing a
 * visit together with its pictures, adding and deleting pictures, gathering the data of a printout
 * and choosing the picture of a visit button. Each test builds its own TestEnv, so no rows or
 * files are shared between tests. Patients and visits are seeded past the class under test, by the
 * builders and the visit helper, and results are read back either through RevisitRecords or with
 * plain SQL on the same env.db. That second route is what shows that a refused or failed call left
 * the tables as they were.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/Builders.h"

#include "revisits/RevisitRecords.h"

#include <QDir>
#include <QTest>

// The revisit records' data rules, without the window.
class RevisitRecordsTest : public QObject {
    Q_OBJECT

    static qint64 visit(TestEnv &env, qint64 patientId, const QVariant &number, const QVariantMap &more = {})
    {
        // The extra columns go in first, so the patient and number passed as arguments win over
        // the same keys in more. The number is a QVariant so that a visit can also be stored
        // without one.
        QVariantMap row = more;
        row.insert(QStringLiteral("hz_id"), patientId);
        row.insert(QStringLiteral("CS"), number);
        return env.db.insertRow(QStringLiteral("fuZheng"), row);
    }
    static int count(TestEnv &env, const QString &sql, const QVariantList &values = {})
    {
        return env.db.scalar(sql, values).toInt();
    }

private slots:
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once for
    // each row below.
    void nextNumberFollowsTheLatestVisit_data()
    {
        QTest::addColumn<QVariantList>("numbers"); // in the order the visits were recorded
        QTest::addColumn<int>("next");
        QTest::newRow("no visit yet") << QVariantList{} << 1;
        QTest::newRow("one after another") << QVariantList{1, 2, 3, 4} << 5;
        // The last visit recorded counts, not the highest number: 4 + 1 gives 5, where the maximum
        // would give 10.
        QTest::newRow("an older visit has more") << QVariantList{1, 9, 3, 4} << 5;
        // A latest visit without a number starts again at 1; the 3 before it is not searched for.
        QTest::newRow("latest without a number") << QVariantList{3, QVariant()} << 1;
    }
    void nextNumberFollowsTheLatestVisit()
    {
        QFETCH(QVariantList, numbers);
        QFETCH(int, next);
        TestEnv env;
        const qint64 p = addPatient(env.db, QStringLiteral("张三"));
        const qint64 other = addPatient(env.db, QStringLiteral("李四"));
        for (const QVariant &n : numbers)
            visit(env, p, n);
        // Recorded last and with a higher number than the others, so a rule that forgot the
        // patient would answer 21 in every row.
        visit(env, other, 20); // another patient's visits do not count
        RevisitRecords records(env.db);
        QCOMPARE(records.nextNumber(p), next);
        const QVariantMap values = records.newVisitValues(p, env.clock.now());
        QCOMPARE(values.value(QStringLiteral("CS")).toInt(), next);
        QCOMPARE(values.value(QStringLiteral("hz_id")).toLongLong(), p);
        // Compared exactly, which relies on the test clock giving the same time for both calls.
        QCOMPARE(values.value(QStringLiteral("fz_date")).toDateTime(), env.clock.now());
        // The strip lists them in the order they were recorded.
        const QList<RevisitRecords::Visit> visits = records.visits(p);
        QCOMPARE(visits.size(), numbers.size());
        // A visit without a number is expected as 0, since a null QVariant converts to 0 as well.
        for (int i = 0; i < visits.size(); ++i)
            QCOMPARE(visits.at(i).number, numbers.at(i).toInt());
    }

    void newVisitIsStoredWithItsPicturesOrNotAtAll()
    {
        TestEnv env;
        const qint64 p = addPatient(env.db, QStringLiteral("张三"));
        RevisitRecords records(env.db);
        const QVariantMap values{{QStringLiteral("hz_id"), p}, {QStringLiteral("CS"), 1},
                                 {QStringLiteral("zhushu"), QStringLiteral("左下后牙疼痛一周")}};
        // The ID is the one the insert gave, on either engine.
        const qint64 id = records.insertVisit(values, {QByteArray("png-1"), QByteArray("jpg-2")});
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT zhushu FROM fuZheng WHERE ID = ?"), {id}).toString(),
                 QStringLiteral("左下后牙疼痛一周"));
        // The IDs come back in the order the pictures were passed, so index 0 is png-1 and index 1
        // is jpg-2.
        const QList<qint64> pics = records.pictureIds(id);
        QCOMPARE(pics.size(), 2);
        QCOMPARE(records.picture(pics.at(0)), QByteArray("png-1"));
        QCOMPARE(records.picture(pics.at(1)), QByteArray("jpg-2"));

        // A picture that cannot be stored takes the visit with it.
        env.db.exec(QStringLiteral("DROP TABLE fuZheng_pic"));
        QVERIFY_THROWS_EXCEPTION(DbError, records.insertVisit(values, {QByteArray("png-3")}));
        // The one row is the visit stored at the start. Had the failed call kept its visit row,
        // this would be 2.
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM fuZheng")), 1);
    }

    void picturesAreAddedToStoredVisitsAndDeletedAtOnce()
    {
        TestEnv env;
        const qint64 p = addPatient(env.db, QStringLiteral("张三"));
        const qint64 v = visit(env, p, 1);
        const qint64 other = visit(env, p, 2);
        RevisitRecords records(env.db);
        const qint64 a = records.addPicture(v, QByteArray("a"));
        const qint64 b = records.addPicture(v, QByteArray("b"));
        records.addPicture(other, QByteArray("c"));
        QCOMPARE(records.pictureIds(v), (QList<qint64>{a, b}));

        QVERIFY(records.deletePicture(a));
        // Deleting the same picture again finds no row and answers false instead of throwing.
        QVERIFY(!records.deletePicture(a));
        QCOMPARE(records.pictureIds(v), QList<qint64>{b});
        // An ID that is gone reads as an empty array, so a caller can tell it from a stored
        // picture without an exception.
        QCOMPARE(records.picture(a), QByteArray());
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM fuZheng_pic")), 2);

        // A picture needs a stored visit.
        QVERIFY_THROWS_EXCEPTION(DbError, records.addPicture(0, QByteArray("d")));
        // Neither 0 nor an ID beyond the stored visits is accepted, and the count after it shows
        // that no picture row without a visit was left behind.
        QVERIFY_THROWS_EXCEPTION(DbError, records.addPicture(other + 100, QByteArray("d")));
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM fuZheng_pic")), 2);
    }

    void printoutNamesThePatientAndTheDoctor()
    {
        TestEnv env;
        const qint64 doctor = addDoctor(env.db, QStringLiteral("李明华"));
        // The patient row holds the doctor's ID in hz_Medical; the printout has to turn it into
        // the name.
        const qint64 p = addPatient(env.db, QStringLiteral("张三丰"),
                                 {{QStringLiteral("hz_blh"), QStringLiteral("202435_12")}, {QStringLiteral("hz_Medical"), doctor}});
        // The diagnosis is stored as UTF-8 bytes, which is why it is read back below as a byte
        // array and decoded.
        const qint64 v = visit(env, p, 3, {{QStringLiteral("ZhenDuan"), QStringLiteral("慢性牙髓炎").toUtf8()}});
        RevisitRecords records(env.db);
        const RevisitRecords::Printout out = records.printout(v);
        QCOMPARE(out.master.rowCount(), 1);
        QCOMPARE(out.master.value(0, QStringLiteral("患者姓名")).toString(), QStringLiteral("张三丰"));
        QCOMPARE(out.master.value(0, QStringLiteral("CS")).toInt(), 3);
        QCOMPARE(out.recordNumber, QStringLiteral("202435_12"));
        QCOMPARE(out.doctor, QStringLiteral("李明华"));
        QCOMPARE(QString::fromUtf8(out.master.value(0, QStringLiteral("ZhenDuan")).toByteArray()), QStringLiteral("慢性牙髓炎"));

        // A visit of a patient since deleted still prints, without a name.
        env.db.exec(QStringLiteral("DELETE FROM Oral_Patient WHERE ID = ?"), {p});
        const RevisitRecords::Printout orphan = records.printout(v);
        QCOMPARE(orphan.master.rowCount(), 1);
        // The doctor's row still exists, but it was reached through the deleted patient, so the
        // name is lost along with the record number.
        QVERIFY(orphan.recordNumber.isEmpty() && orphan.doctor.isEmpty());
    }

    void visitButtonsUseTheInstalledPictureOrDrawTheirNumber()
    {
        TestEnv env;
        const QImage drawn = RevisitRecords::visitButtonPicture(env.folder.path(), 7);
        QCOMPARE(drawn.size(), QSize(33, 35));
        // Two numbers without a file must differ, which shows that the number itself is drawn and
        // not just a blank button.
        QVERIFY(drawn != RevisitRecords::visitButtonPicture(env.folder.path(), 8));
        QVERIFY(QDir(env.folder.path()).mkpath(QStringLiteral("png")));
        // 40 by 40 differs from the drawn 33 by 35, and the plain green makes the installed file
        // recognisable from one pixel.
        QImage installed(40, 40, QImage::Format_RGB32);
        installed.fill(Qt::green);
        QVERIFY(installed.save(env.path(QStringLiteral("png/7.png"))));
        QCOMPARE(RevisitRecords::visitButtonPicture(env.folder.path(), 7).pixelColor(5, 5), QColor(Qt::green));
        // The choice is made for each number: installing 7.png leaves 8 drawn as before.
        QCOMPARE(RevisitRecords::visitButtonPicture(env.folder.path(), 8).size(), QSize(33, 35));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below the class; without it the meta-object code is missing at link time.
CLINIC_TEST(RevisitRecordsTest)
#include "RevisitRecordsTest.moc"
