/*
 * Drives the doctor's day view, the appointment centre and the statistics window through their
 * controls, and checks both what they show and what the database holds afterwards. The tests start
 * from the same small week, stored by fill(), whose ids tell them which appointment to expect.
 * Changes run from a chosen appointment through the status button or the shared move panel to the
 * database, and the rights of the hosting window decide whether they are stored. Messages are
 * collected by env.prompter, which is cleared before a step whose own messages matter.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"
#include "AppointmentFixture.h"

#include "appointments/AppointmentActions.h"
#include "appointments/TfmDoctorDay.h"
#include "appointments/TfmYYTotal.h"
#include "appointments/TfmYYinfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace AppointmentFixture;
using namespace WindowDriver;

// The doctor's day and week, statuses and moves from it and from the
// appointment centre with their rights, and the no-show counts of the statistics.
class DoctorDayWindowTest : public QObject {
    Q_OBJECT

    struct Clinic {
        // Ids of the stored rows; they stay 0 until fill() sets them.
        qint64 zhang = 0, li = 0;
        qint64 wang = 0, zhao = 0;
        qint64 monday = 0, tuesday = 0, tuesdayOver = 0, friday = 0, zhaoTuesday = 0, nextMonday = 0;
    };

    static QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2024, 3, day), QTime(hour, minute)); }

    // Week of Monday 4 March 2024; today is Tuesday the 5th, 10:30.
    static Clinic fill(TestEnv &env)
    {
        Clinic c;
        c.zhang = patient(env, QStringLiteral("张三"));
        c.li = patient(env, QStringLiteral("李四"));
        c.wang = doctor(env, QStringLiteral("王医生"));
        c.zhao = doctor(env, QStringLiteral("赵医生"));
        c.monday = appointment(env, c.zhang, c.wang, at(4, 9));
        c.tuesday = appointment(env, c.zhang, c.wang, at(5, 14), QStringLiteral("补牙"));
        // Starts 15 minutes into the 14:00 appointment of the same doctor, so these two overlap
        // and must be drawn side by side.
        c.tuesdayOver = appointment(env, c.li, c.wang, at(5, 14, 15), QStringLiteral("洗牙"));
        c.friday = appointment(env, c.li, c.wang, at(8, 16));
        // Same hour as the overlapping pair but with the other doctor, so it must neither appear
        // in 王医生's day nor count as an overlap there.
        c.zhaoTuesday = appointment(env, c.li, c.zhao, at(5, 14));
        c.nextMonday = appointment(env, c.li, c.wang, at(11, 9));
        return c;
    }

    static QList<qint64> shown(const TfmDoctorDay &w)
    {
        // The order of the blocks is kept, so comparing with this list checks their sorting as
        // well as their presence.
        QList<qint64> out;
        for (const DayBlock &b : w.blocks())
            out << b.appointment.id;
        return out;
    }

    static int statusOf(TestEnv &env, qint64 id)
    {
        // Read from the table and not from a window, so a status that changed on screen alone
        // would be noticed.
        return env.db.scalar(QStringLiteral("SELECT Reservation_Status FROM Oral_Reservation WHERE ID = ?"), {id}).toInt();
    }

private slots:
    void dayAndWeekOfOneDoctor()
    {
        TestEnv env;
        const Clinic c = fill(env);
        auto w = openWindow<TfmDoctorDay>(env);
        QVERIFY(w);
        w->setDoctor(c.wang);
        QCOMPARE(w->dtDay->date(), QDate(2024, 3, 5)); // opens on today
        QCOMPARE(shown(*w), (QList<qint64>{c.tuesday, c.tuesdayOver}));
        // Both partners carry the mark, the earlier one too, which is why the summary speaks of 2
        // overlaps for one pair.
        QVERIFY(w->blocks().at(0).overlaps && w->blocks().at(1).overlaps);
        QCOMPARE(w->blocks().at(1).lane, 1);
        QCOMPARE(w->lblSummary->text(), QStringLiteral("共 2 个预约, 2 个时间重叠"));
        // Side by side, not over each other.
        const QRect a = w->blocksView->blockRect(w->blocks().at(0)), b = w->blocksView->blockRect(w->blocks().at(1));
        QVERIFY(!a.intersects(b));
        // Position down the view follows the start time: 14:15 lies below 14:00.
        QVERIFY(b.top() > a.top());
        // The click goes through the view's own hit test; since the rectangles do not intersect,
        // the centre of the second can mean no other block.
        QTest::mouseClick(w->blocksView, Qt::LeftButton, {}, b.center());
        QCOMPARE(w->selected(), c.tuesdayOver);
        QVERIFY(w->lblSelected->text().contains(QStringLiteral("李四")));

        w->btnWeek->click();
        QCOMPARE(shown(*w), (QList<qint64>{c.monday, c.tuesday, c.tuesdayOver, c.friday}));
        // Days of the week count from Monday as 0, so Friday 8 March is 4.
        QCOMPARE(w->blocks().at(3).day, 4);
        w->btnNext->click();
        // In week mode a step forward is seven days, from the 5th to the 12th; the week shown is
        // still Monday to Sunday, so the appointment of the 11th appears.
        QCOMPARE(w->dtDay->date(), QDate(2024, 3, 12));
        QCOMPARE(shown(*w), QList<qint64>{c.nextMonday});
        QCOMPARE(w->selected(), 0); // the chosen one is not in this week
        w->btnDay->click();
        w->btnToday->click();
        // Picking a doctor in the box is enough to reload the blocks; no further button is
        // pressed.
        pick(w->cbDoctor, QStringLiteral("赵医生"));
        QCOMPARE(shown(*w), QList<qint64>{c.zhaoTuesday});
        QCOMPARE(w->lblSummary->text(), QStringLiteral("共 1 个预约"));
    }

    // Setting a status and moving need the edit right of the window they are made in.
    void statusAndMoveNeedTheEditRight_data()
    {
        QTest::addColumn<bool>("dayView"); // else the appointment centre
        QTest::addColumn<bool>("canEdit");
        QTest::newRow("day view, edit right") << true << true;
        QTest::newRow("day view, no edit right") << true << false;
        QTest::newRow("centre, edit right") << false << true;
        QTest::newRow("centre, no edit right") << false << false;
    }
    void statusAndMoveNeedTheEditRight()
    {
        QFETCH(bool, dayView);
        QFETCH(bool, canEdit);
        TestEnv env;
        const Clinic c = fill(env);
        // The two strings differ in the third field alone, the one that carries the edit right.
        const QString rights = canEdit ? QStringLiteral("True|True|True|True|True|True|True")
                                       : QStringLiteral("True|True|False|True|True|True|True");
        // The window under test gets the varied rights and the other one full rights, so a check
        // made against the wrong window's title would let the change through and fail the test.
        env.loginAsUser(QStringLiteral("前台"), {{TfmDoctorDay::kTitle, dayView ? rights : QStringLiteral("True|True|True|True|True|True|True")},
                                                {TfmYYinfo::kTitle, dayView ? QStringLiteral("True|True|True|True|True|True|True") : rights}});
        // Declared outside the branches because panel points into the opened window, which must
        // live until the last check.
        std::unique_ptr<TfmDoctorDay> day;
        std::unique_ptr<TfmYYinfo> centre;
        AppointmentMovePanel *panel;
        if (dayView) {
            day = openWindow<TfmDoctorDay>(env);
            QVERIFY(day);
            day->setDoctor(c.wang);
            day->select(c.tuesday);
            pick(day->cbStatus, QStringLiteral("已到达"));
            day->btnSetStatus->click();
            day->btnMove->click();
            panel = day->pnlMove;
        } else {
            centre = openWindow<TfmYYinfo>(env);
            QVERIFY(centre);
            // The centre's status and move buttons work on the current row, so the appointment has
            // to be located first.
            QVERIFY(centre->ADOQueryMaster->locate(QStringLiteral("ID"), c.tuesday));
            pick(centre->cbStatus, QStringLiteral("已到达"));
            centre->btnSetStatus->click();
            // The list must show the new status at once and still stand on the same row.
            QCOMPARE(centre->ADOQueryMaster->value(QStringLiteral("Status_Name")).toString(),
                     canEdit ? QStringLiteral("已到达") : QStringLiteral("已预约"));
            centre->btnMove->click();
            panel = centre->pnlMove;
        }
        // Without the right the status stays as fill() stored it, booked.
        QCOMPARE(statusOf(env, c.tuesday), canEdit ? int(AppointmentStatus::Arrived) : int(AppointmentStatus::Booked));
        QCOMPARE(panel->isVisible(), canEdit);
        QCOMPARE(env.prompter.saw(TfmBaseChildBrowse::kNoEdit), !canEdit);
        QCOMPARE(panel->dtAt->dateTime(), canEdit ? at(5, 14) : panel->dtAt->dateTime());
        // Storing is refused too when the panel is reached without the right.
        panel->openFor(c.tuesday, at(5, 14), c.wang); // refused again without the right
        panel->dtAt->setDateTime(at(6, 11));
        pick(panel->cbDoctor, QStringLiteral("赵医生"));
        // Forget the refusals from the buttons and openFor(), so that the last check hears the one
        // from apply() alone.
        env.prompter.clear();
        QCOMPARE(panel->apply(), canEdit);
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Reservation_Date, Reservation_Medical FROM Oral_Reservation WHERE ID = ?"),
                                   {c.tuesday});
        QVERIFY(q.next());
        // Time and doctor are stored together or not at all: either the 6th at 11:00 with 赵医生, or
        // the 5th at 14:00 with 王医生.
        QCOMPARE(q.value(0).toDateTime(), canEdit ? at(6, 11) : at(5, 14));
        QCOMPARE(q.value(1).toLongLong(), canEdit ? c.zhao : c.wang);
        QCOMPARE(env.prompter.saw(TfmBaseChildBrowse::kNoEdit), !canEdit);
    }

    // Moving onto another appointment of the doctor is stored, with a warning.
    void moveOntoAnotherWarns()
    {
        TestEnv env;
        const Clinic c = fill(env);
        auto w = openWindow<TfmDoctorDay>(env);
        QVERIFY(w);
        w->setDoctor(c.zhao);
        w->select(c.zhaoTuesday);
        QVERIFY(w->openMovePanel());
        pick(w->pnlMove->cbDoctor, QStringLiteral("王医生"));
        // 16:10 falls inside the 16:00-16:30 appointment that 王医生 already has that Friday.
        w->pnlMove->dtAt->setDateTime(at(8, 16, 10));
        env.prompter.clear();
        w->pnlMove->btnOk->click();
        QVERIFY(!w->pnlMove->isVisible());
        // The overlap warning is the sole message, and the closed panel shows that it did not stop
        // the move.
        QCOMPARE(env.prompter.texts_().size(), 1);
        QVERIFY(env.prompter.last().startsWith(QStringLiteral("该医生在此时段已有预约:\n2024-03-08 16:00-16:30 李四")));
        QCOMPARE(shown(*w), QList<qint64>{}); // gone from 赵医生's day
        w->setDoctor(c.wang);
        w->setDay(QDate(2024, 3, 8));
        // Sorted by start: 16:00 before the moved one at 16:10.
        QCOMPARE(shown(*w), (QList<qint64>{c.friday, c.zhaoTuesday}));
        // A start already past is refused and nothing moves.
        w->select(c.friday);
        QVERIFY(w->openMovePanel());
        // Still today, but before the test clock's 10:30, so the hour counts and not just the
        // date.
        w->pnlMove->dtAt->setDateTime(at(5, 9));
        QVERIFY(!w->pnlMove->apply());
        QVERIFY(env.prompter.last().startsWith(QStringLiteral("请指定大于系统当前时间!")));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Reservation_Date FROM Oral_Reservation WHERE ID = ?"), {c.friday}).toDateTime(),
                 at(8, 16));
        // Without a chosen appointment nothing opens.
        w->setDay(QDate(2024, 3, 20));
        env.prompter.clear();
        QVERIFY(!w->openMovePanel());
        QVERIFY(!w->setCurrentStatus(AppointmentStatus::Done));
        // One message from each of the two calls; both refuse before touching the database.
        QCOMPARE(env.prompter.texts_(), QStringList(2, AppointmentActions::kNoAppointment));
    }

    // "只统计爽约": the counts per patient and per doctor are no-shows, past ones included.
    void statisticsCountNoShows()
    {
        TestEnv env;
        const Clinic c = fill(env);
        AppointmentBook &book = env.db.service<AppointmentBook>();
        // An empty string from setStatus means it was accepted. These three give 张三 two no-shows
        // and 李四 one, and likewise 王医生 two and 赵医生 one, the counts expected below.
        for (qint64 id : {c.monday, c.tuesday, c.zhaoTuesday})
            QCOMPARE(book.setStatus(id, AppointmentStatus::NoShow, env.context().login, env.clock.now()), QString());
        // A finished appointment of 李四 with 王医生: if it were counted, both their figures would be
        // one too high.
        QCOMPARE(book.setStatus(c.tuesdayOver, AppointmentStatus::Done, env.context().login, env.clock.now()), QString());
        auto w = openWindow<TfmYYTotal>(env);
        QVERIFY(w);
        w->cbNoShows->setChecked(true);
        QVERIFY(w->cbHidePast->isChecked()); // past ones are counted all the same
        w->byDoctor();
        QCOMPARE(w->counts(), (QList<QPair<QString, int>>{{QStringLiteral("王医生"), 2}, {QStringLiteral("赵医生"), 1}}));
        w->byPatient();
        QCOMPARE(w->counts(), (QList<QPair<QString, int>>{{QStringLiteral("张三"), 2}, {QStringLiteral("李四"), 1}}));
        // The detail rows must follow the same filter as the counts.
        for (int r = 0; r < w->ADOQueryMaster->rowCount(); ++r)
            QCOMPARE(w->ADOQueryMaster->value(r, QStringLiteral("Status_Name")).toString(), QStringLiteral("爽约"));
        // Unticked: every appointment again.
        w->cbNoShows->setChecked(false);
        w->byPatient();
        // Six is everything fill() stored, with Monday's appointment, already over, among them.
        QCOMPARE(w->ADOQueryMaster->rowCount(), 6);
    }
};

CLINIC_TEST(DoctorDayWindowTest)
#include "DoctorDayWindowTest.moc"
