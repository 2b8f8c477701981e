/*
 * Generates a sample clinic of 300 patients on a fixed date and works out each age again from the
 * stored birthday, to show that the age text counts completed years on that date.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"

#include "app/DemoClinic.h"
#include "common/DateFormats.h"
#include "framework/RecordSet.h"

#include <QSqlQuery>
#include <QTest>

// The sample clinic of --demo, as a new user first sees it.
class DemoClinicTest : public QObject {
    Q_OBJECT
private slots:
    void agesAreTakenOnTheClinicsDate()
    {
        TestEnv env;
        DemoClinic::Options o;
        o.patients = 300;
        o.activity = false;
        // Born on 2000-12-20, a patient is 26 by the years alone but 25 on this date; born on
        // 2000-12-14, he is 26 already.
        o.today = QDate(2026, 12, 14);
        DemoClinic::generate(env.db, o);
        QSqlQuery q = env.db.query(QStringLiteral("SELECT hz_birthday, hz_age FROM Oral_Patient"));
        int rows = 0, laterThisYear = 0;
        while (q.next()) {
            ++rows;
            const QDate birthday = RecordSet::convert(q.value(0), ColumnType::DateTime).toDateTime().date();
            QVERIFY(birthday.isValid());
            const QString age = q.value(1).toString();
            int years = o.today.year() - birthday.year();
            // A birthday on 29 February gives an invalid date in 2026, which sorts before every
            // valid one and so rightly counts as past.
            if (QDate(o.today.year(), birthday.month(), birthday.day()) > o.today) {
                --years; // the birthday of this year is still to come
                ++laterThisYear;
            }
            QCOMPARE(age, QStringLiteral("%1岁").arg(years));
        }
        QCOMPARE(rows, 300);
        QVERIFY2(laterThisYear > 0, "no patient whose birthday is later in the year: the check saw nothing");
    }
};

CLINIC_TEST(DemoClinicTest)
#include "DemoClinicTest.moc"
