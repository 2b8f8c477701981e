/*
 * Drives the appointment windows through their real widgets and checks what they show, what they
 * ask and what they store. Each test builds its own TestEnv, whose clock stands at 2024-03-05
 * 10:30 unless a test moves it, adds doctors, patients and bookings, and then opens a window on
 * that environment. Messages are read from env.prompter and stored results from env.db, so a check
 * can follow one click from the screen to the table. The steps within a test build on each other:
 * a failed QCOMPARE or QVERIFY leaves the slot at once, and later steps rely on the day, filter or
 * patient chosen earlier.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"
#include "AppointmentFixture.h"

#include "app/TfmMain.h"
#include "appointments/TfmAddYY.h"
#include "appointments/TfmYYTotal.h"
#include "appointments/TfmYYinfo.h"
#include "appointments/TodayAppointments.h"
#include "common/FloatingPanel.h"

#include <QChart>
#include "framework/SumBarChart.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QAbstractBarSeries>
#include <QBarSet>

using namespace AppointmentFixture;
using namespace WindowDriver;

// The booking window in both modes, the appointment centre, the statistics and
// the main window's today panel, driven as a user does.
class AppointmentWindowsTest : public QObject {
    Q_OBJECT

    template <class W>
    static std::unique_ptr<W> open(TestEnv &env, const QString &param = {})
    {
        // Only TfmAddYY is created with the parameter string; for any other window type param is
        // ignored. The branch has to be if constexpr so that each instantiation compiles just the
        // create call that fits its window.
        W *w;
        if constexpr (std::is_same_v<W, TfmAddYY>)
            w = TfmBase::create<TfmAddYY>(env.context(), nullptr, param);
        else
            w = TfmBase::create<W>(env.context(), nullptr);
        // A null result is passed on as an empty pointer, which callers can catch with QVERIFY(w).
        if (w) {
            // The returned unique_ptr owns the window. With delete-on-close left on, a save that
            // accepts the dialog could destroy it first, and both the later look at result() and
            // the pointer's own delete would touch freed memory.
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->show();
        }
        return std::unique_ptr<W>(w);
    }

    // Counts the stored bookings directly in the table, independent of what a window displays, so
    // a refused save can be told from one that merely showed a message.
    static int rowsOf(TestEnv &env)
    {
        return env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Oral_Reservation")).toInt();
    }

    // Collects one field from top to bottom in the record set's own order. Comparing the list
    // therefore checks the sorting and the number of rows as well as the values.
    static QStringList column(const RecordSet *rs, const QString &field)
    {
        QStringList out;
        for (int r = 0; r < rs->rowCount(); ++r)
            out << rs->value(r, field).toString();
        return out;
    }

private slots:
    // Walks entry mode through a past day, today, tomorrow and a past month. The rule under test
    // is that a start must lie after the clock's full date and time, not just on a later time of
    // day.
    void entryCalendarRefusesPastDaysAndTimes()
    {
        TestEnv env; // Tuesday 2024-03-05 10:30; March 2024 starts on a Friday (w = 5)
        auto w = open<TfmAddYY>(env);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("添加预约"));
        QVERIFY(!w->isViewMode());
        QCOMPARE(w->cbYear->count(), 150);
        QCOMPARE(w->cbYear->currentText(), QStringLiteral("2024"));
        QCOMPARE(w->cbMonth->currentText(), QStringLiteral("3"));
        QVERIFY(w->lblMonthHint->isVisible());
        // Cells are numbered from 1 and day d sits in cell d + w. With w = 5, 1 March is in cell
        // 6, cell 5 stays blank, and today, the 5th, is cell 10.
        QCOMPARE(w->cellAt(6)->label->text(), QStringLiteral("1"));
        QVERIFY(w->cellAt(5)->label->text().isEmpty());
        // Today still counts as open although half the morning is gone; the single times are
        // judged later, when a time button is pressed. Yesterday, in cell 9, is closed as a whole.
        QCOMPARE(w->cellAt(10)->toolTip(), QStringLiteral("2024-03-05 \n单击可设置具体时间!"));
        QCOMPARE(w->cellAt(9)->toolTip(), QStringLiteral("该天已经成为过去式!"));
        QCOMPARE(w->cellAt(9)->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(w->cellAt(10)->cursor().shape(), Qt::PointingHandCursor);

        // A past day and an empty cell do nothing.
        QTest::mouseClick(w->cellAt(9), Qt::LeftButton);
        QTest::mouseClick(w->cellAt(1), Qt::LeftButton);
        QVERIFY(!w->pnlTime->isVisible());
        QVERIFY(env.prompter.log.isEmpty());

        // Today: the time panel, a past time refused with the clock's time.
        QTest::mouseClick(w->cellAt(10), Qt::LeftButton);
        QVERIFY(w->pnlTime->isVisible());
        QCOMPARE(w->pnlTime->title(), QStringLiteral("    选择时间"));
        QCOMPARE(w->lblDay->text(), QStringLiteral("2024-3-5"));
        // Half-hour steps from 7:00 to 23:30 cover 17 hours, which gives 17 * 2 = 34 buttons.
        QCOMPARE(w->btnTimes.size(), 34);
        QCOMPARE(w->btnTimes.first()->text(), QStringLiteral("7:00"));
        QCOMPARE(w->btnTimes.last()->text(), QStringLiteral("23:30"));
        // 10:00 lies before the clock's 10:30, so the click brings a message and leaves the date
        // field empty.
        w->findChild<QPushButton *>(QStringLiteral("btnTime1000"))->click();
        QCOMPARE(env.prompter.log.size(), 1);
        QCOMPARE(env.prompter.log.first().text, QStringLiteral("请指定大于系统当前时间![10:30:00 ]"));
        QCOMPARE(env.prompter.log.first().title, QStringLiteral("信息提示"));
        QVERIFY(w->edtDate->text().isEmpty());
        w->findChild<QPushButton *>(QStringLiteral("btnTime1100"))->click();
        // The log still holds just the earlier refusal, so 11:00 was accepted silently.
        QCOMPARE(env.prompter.log.size(), 1);
        QCOMPARE(w->edtDate->text(), QStringLiteral("2024-3-5 11:00"));

        // Tomorrow at 7:00 is taken at any time of day; another day drops the time chosen.
        env.clock.set(QDateTime(QDate(2024, 3, 5), QTime(23, 50)));
        QTest::mouseClick(w->cellAt(11), Qt::LeftButton);
        // Choosing another day clears the old 11:00 at once; otherwise a time picked for the 5th
        // could be carried over to the 6th.
        QVERIFY(w->edtDate->text().isEmpty());
        // The clock now reads 23:50 on the 5th. Compared by time of day alone 7:00 would look
        // past, but 2024-03-06 7:00 is later than 2024-03-05 23:50 and must be accepted.
        w->findChild<QPushButton *>(QStringLiteral("btnTime0700"))->click();
        QCOMPARE(w->edtDate->text(), QStringLiteral("2024-3-6 7:00"));
        QCOMPARE(w->draft().at, QDateTime(QDate(2024, 3, 6), QTime(7, 0)));
        QCOMPARE(env.prompter.log.size(), 1);

        // Another month: June 2010 is wholly past.
        w->cbYear->setCurrentText(QStringLiteral("2010"));
        w->cbMonth->setCurrentText(QStringLiteral("6"));
        // 1 June 2010 is a Tuesday, so w = 2 here: day 1 falls in cell 3 and day 30 in cell 32.
        QCOMPARE(w->calendar().year(), 2010);
        QCOMPARE(w->cellAt(3)->label->text(), QStringLiteral("1"));
        QCOMPARE(w->cellAt(32)->label->text(), QStringLiteral("30"));
        QCOMPARE(w->cellAt(32)->toolTip(), QStringLiteral("该天已经成为过去式!"));
        // The appointment being entered survives the month change.
        QCOMPARE(w->draft().at, QDateTime(QDate(2024, 3, 6), QTime(7, 0)));
    }

    // Cancelled bookings stay in the doctor's day list but carry a mark, so whoever books can see
    // that the time is free again.
    void doctorDayListSaysWhichBookingsNoLongerHoldTheirTime()
    {
        TestEnv env;
        const qint64 d = doctor(env, QStringLiteral("王医生"));
        const QDate day(2024, 3, 6);
        appointment(env, patient(env, QStringLiteral("王五"), QStringLiteral("WW")), d, QDateTime(day, QTime(9, 30)));
        const qint64 cancelled = appointment(env, patient(env, QStringLiteral("赵六"), QStringLiteral("ZL")), d,
                                             QDateTime(day, QTime(10, 0)));
        // The booking is made normally and then set to cancelled straight in the table, before the
        // window opens and reads it.
        env.db.exec(QStringLiteral("UPDATE Oral_Reservation SET Reservation_Status = ? WHERE ID = ?"),
                    {int(AppointmentStatus::Cancelled), cancelled});
        auto w = open<TfmAddYY>(env);
        QTest::mouseClick(w->cellAt(11), Qt::LeftButton); // 2024-03-06
        w->cbDoctor->setCurrentIndex(0);
        QCOMPARE(w->lstDoctorDay->count(), 2);
        // Neither booking was given a duration, and the list shows both with 30 minutes.
        QCOMPARE(w->lstDoctorDay->item(0)->text(), QStringLiteral("9:30 王五 (30分钟)"));
        QCOMPARE(w->lstDoctorDay->item(1)->text(), QStringLiteral("10:00 赵六 (30分钟) [已取消]"));
    }

    // Fills in the booking one part at a time and tries to save in between. A missing part gives
    // the same message and stores nothing, while a clash with another booking only warns.
    void saveNeedsDoctorPatientAndTime()
    {
        TestEnv env;
        const qint64 d = doctor(env, QStringLiteral("王医生"));
        const qint64 p = patient(env, QStringLiteral("张强"), QStringLiteral("ZQ"), QStringLiteral("13800001111"));
        patient(env, QStringLiteral("李四"), QStringLiteral("LS"), QStringLiteral("13900002222"));
        // The doctor already has a patient at 9:30 tomorrow.
        appointment(env, patient(env, QStringLiteral("王五"), QStringLiteral("WW")), d,
                    QDateTime(QDate(2024, 3, 6), QTime(9, 30)));
        auto w = open<TfmAddYY>(env);
        QCOMPARE(w->cbDoctor->count(), 1);
        // Even a single doctor is not preselected, so the doctor has to be a deliberate choice.
        // The patient box starts empty and is filled from the search panel.
        QCOMPARE(w->cbDoctor->currentIndex(), -1);
        QCOMPARE(w->cbPatient->count(), 0);

        const QString required = QStringLiteral("医生/患者/预约时间是必须要指定的!");
        QTest::mouseClick(w->cellAt(11), Qt::LeftButton); // 2024-03-06
        // Only a day is chosen so far; doctor, patient and time are all missing, yet one message
        // covers them together.
        w->btnSave->click();
        QCOMPARE(env.prompter.texts_(), QStringList{required});
        QCOMPARE(env.prompter.log.last().title, QStringLiteral("信息提示"));
        // The one row is the booking for 王五 made in the setup.
        QCOMPARE(rowsOf(env), 1);

        // Doctor: that doctor's day shows beside the time buttons.
        w->cbDoctor->setCurrentIndex(0);
        QCOMPARE(w->lstDoctorDay->count(), 1);
        QCOMPARE(w->lstDoctorDay->item(0)->text(), QStringLiteral("9:30 王五 (30分钟)"));
        w->findChild<QPushButton *>(QStringLiteral("btnTime0930"))->click();
        w->btnSave->click();
        // Doctor and time are set now, but the patient is still missing, so the same message comes
        // a second time and the row count stays at 1.
        QCOMPARE(env.prompter.texts_(), (QStringList{required, required}));
        QCOMPARE(rowsOf(env), 1);

        // Patient through the search panel: by mobile number, then by spelling code.
        QTest::mouseClick(w->btnFindPatient, Qt::LeftButton);
        QVERIFY(w->pnlPatient->isVisible());
        QCOMPARE(w->qyPatients->rowCount(), 3); // every patient before the first search
        typeText(w->edtSearch, QStringLiteral("1390000"));
        // Part of a number is enough: 1390000 matches 13900002222 and not 13800001111.
        QCOMPARE(column(w->qyPatients, QStringLiteral("hz_Name")), QStringList{QStringLiteral("李四")});
        // The box must be emptied first, because typing adds to the text already there.
        w->edtSearch->clear();
        typeText(w->edtSearch, QStringLiteral("zq"));
        // The code is stored as ZQ and typed as zq, so the search has to ignore case.
        QCOMPARE(column(w->qyPatients, QStringLiteral("hz_Name")), QStringList{QStringLiteral("张强")});
        w->btnPatientOk->click();
        QVERIFY(!w->pnlPatient->isVisible());
        // The box holds just the patient taken from the panel, not the list of all patients.
        QCOMPARE(w->cbPatient->count(), 1);
        QCOMPARE(w->cbPatient->currentText(), QStringLiteral("张强"));
        QCOMPARE(w->draft().patientId, p);

        // Content and the duration helper.
        typeText(w->edtContent, QStringLiteral("拔牙"));
        w->btnDuration->click();
        QVERIFY(w->pnlDuration->isVisible());
        w->seHours->setValue(1);
        w->seMinutes->setValue(30);
        w->btnDurationOk->click();
        QVERIFY(!w->pnlDuration->isVisible());
        // The helper writes the duration as text. The save below must keep that text and also
        // store it as a number, 1 * 60 + 30 = 90 minutes.
        QCOMPARE(w->edtInterval->text(), QStringLiteral("1小时30分钟"));

        // Same doctor, same start as 王五: allowed, with a warning first.
        env.prompter.clear();
        w->btnSave->click();
        // Exactly two messages are expected in a fixed order, the warning about the clash and then
        // the confirmation. The clash does not stop the save.
        QCOMPARE(env.prompter.texts_().size(), 2);
        // The check stops after the start time of the clashing booking and leaves the rest of the
        // text open.
        QVERIFY(env.prompter.texts_().at(0).startsWith(QStringLiteral("该医生在此时段已有预约:\n2024-03-06 9:30-")));
        QCOMPARE(env.prompter.texts_().at(1), QStringLiteral("数据已经成功保存!"));
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(rowsOf(env), 2);
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Patient_ID, Reservation_Medical, Reservation_Date, Reservation_Content, "
                                                  "Reservation_Interval, CREATEDATE, CREATEMAN FROM Oral_Reservation "
                                                  "WHERE Patient_ID = ?"),
                                   {p});
        // The query selects by the patient's ID, which tells the new row from the one for 王五 with
        // the same doctor and start.
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toLongLong(), d);
        QCOMPARE(q.value(2).toDateTime(), QDateTime(QDate(2024, 3, 6), QTime(9, 30)));
        QCOMPARE(q.value(3).toString(), QStringLiteral("拔牙"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("1小时30分钟"));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Reservation_Minutes FROM Oral_Reservation WHERE Patient_ID = ?"), {p}).toInt(), 90);
        // The creation date is stored without a time: the clock reads 10:30, but the field holds
        // midnight of the 5th.
        QCOMPARE(q.value(5).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QCOMPARE(q.value(6).toString(), QStringLiteral("管理员"));
    }

    // A patient not registered yet is registered from the search panel and
    // becomes the appointment's patient; without the right to add patients, not.
    void newPatientWhileBooking()
    {
        TestEnv env;
        patient(env, QStringLiteral("张强"), QStringLiteral("ZQ"));
        auto w = open<TfmAddYY>(env);
        QTest::mouseClick(w->btnFindPatient, Qt::LeftButton);
        typeText(w->edtSearch, QStringLiteral("赵六"));
        QCOMPARE(w->qyPatients->rowCount(), 0);
        w->btnNewPatient->click();
        QVERIFY(w->pnlNewPatient->isVisible());
        // The text that found nobody is carried into the name field, so it need not be typed
        // twice.
        QCOMPARE(w->edtNewName->text(), QStringLiteral("赵六"));
        w->edtNewName->setText(QStringLiteral("张强"));
        w->btnRegister->click();
        // A name already in use is refused and the panel stays open, so the entry can be corrected
        // and sent again.
        QCOMPARE(env.prompter.last(), QStringLiteral("您录入的姓名已经存在!,请更名或加一个识别符号:如张强2"));
        QVERIFY(w->pnlNewPatient->isVisible());
        w->edtNewName->setText(QStringLiteral("赵六"));
        pick(w->cbNewSex, QStringLiteral("女"));
        typeInto(w->edtNewMobile, QStringLiteral("13700003333"));
        w->btnRegister->click();
        // Success closes both the registration panel and the search panel below it, and the new
        // patient is already chosen in the draft.
        QVERIFY(!w->pnlNewPatient->isVisible());
        QVERIFY(!w->pnlPatient->isVisible());
        const qint64 id = env.db.scalar(QStringLiteral("SELECT ID FROM Oral_Patient WHERE hz_Name = ?"), {QStringLiteral("赵六")}).toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(w->draft().patientId, id);
        QCOMPARE(w->cbPatient->currentText(), QStringLiteral("赵六"));
        // Nobody typed a spelling code; ZL was derived from the name during registration. The
        // search for zl further down depends on it.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT hz_SP FROM Oral_Patient WHERE ID = ?"), {id}).toString(), QStringLiteral("ZL"));
        // The search finds the new patient at once.
        QTest::mouseClick(w->btnFindPatient, Qt::LeftButton);
        w->edtSearch->clear();
        typeText(w->edtSearch, QStringLiteral("zl"));
        QCOMPARE(column(w->qyPatients, QStringLiteral("hz_Name")), QStringList{QStringLiteral("赵六")});

        // The login changes while the window is already open, so the right to add patients must be
        // checked when it is used and not once at opening.
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("患者信息"), QStringLiteral("True|False|True|True|True|True|True")}});
        w->btnNewPatient->click();
        w->edtNewName->setText(QStringLiteral("钱七"));
        w->btnRegister->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("您没有增加数据的权限,请联系管理员!"));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Patient WHERE hz_Name = ?"), {QStringLiteral("钱七")}).toInt(), 0);
        // A refused registration must not disturb the draft: 赵六, registered before, remains its
        // patient.
        QCOMPARE(w->draft().patientId, id);
    }

    // A time that was valid when picked can run out while the window stays open, so saving has to
    // compare it with the clock again.
    void startThatPassedWhileOpenIsRefusedAtSave()
    {
        TestEnv env;
        const qint64 d = doctor(env, QStringLiteral("王医生"));
        patient(env, QStringLiteral("张强"), QStringLiteral("ZQ"));
        auto w = open<TfmAddYY>(env);
        QTest::mouseClick(w->cellAt(10), Qt::LeftButton);
        w->cbDoctor->setCurrentIndex(0);
        // At 10:30 the start at 11:00 is still ahead and is accepted.
        w->findChild<QPushButton *>(QStringLiteral("btnTime1100"))->click();
        w->openPatientSearch();
        // The panel is driven by direct calls here; with a single patient in the table there is no
        // doubt which row is taken.
        w->takePatient();
        // With nothing missing from the draft, the refusal after the clock moves to 11:05 can come
        // only from the passed start, and its message shows the new time.
        QVERIFY(w->draft().complete());
        QCOMPARE(w->draft().doctorId, d);
        env.clock.set(QDateTime(QDate(2024, 3, 5), QTime(11, 5)));
        w->btnSave->click();
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("请指定大于系统当前时间![11:05:00 ]")});
        QCOMPARE(rowsOf(env), 0);
    }

    // View mode puts the patients' names into the day cells. The bookings are placed at the edges:
    // yesterday, late on the last day of the month, in the next month, and four on one day.
    void calendarViewShowsNamesPerDay()
    {
        TestEnv env; // today 2024-03-05
        const qint64 d = doctor(env, QStringLiteral("王医生"));
        const qint64 a = patient(env, QStringLiteral("张三")), b = patient(env, QStringLiteral("李四"));
        appointment(env, a, d, QDateTime(QDate(2024, 3, 4), QTime(9, 0)), QStringLiteral("昨天"));
        appointment(env, a, d, QDateTime(QDate(2024, 3, 12), QTime(9, 0)), QStringLiteral("复查"));
        appointment(env, b, d, QDateTime(QDate(2024, 3, 12), QTime(10, 0)), QStringLiteral("洗牙"));
        // 23:30 on the 31st falls out if the month's range ends at midnight at the start of its
        // last day.
        appointment(env, b, d, QDateTime(QDate(2024, 3, 31), QTime(23, 30)), QStringLiteral("月末"));
        appointment(env, a, d, QDateTime(QDate(2024, 4, 2), QTime(9, 0)), QStringLiteral("四月"));
        for (const char *name : {"甲", "乙", "丙", "丁"})
            appointment(env, patient(env, QString::fromUtf8(name)), d, QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
        // The parameter switches the window to view mode. It names 张三, yet the cells below list 李四
        // too, so the calendar is not narrowed to that patient.
        auto w = open<TfmAddYY>(env, QStringLiteral("1|王医生|1|张三"));
        QVERIFY(w->isViewMode());
        QCOMPARE(w->windowTitle(), QStringLiteral("日历型预约查看"));
        QVERIFY(!w->lblMonthHint->isVisible());
        // March 2024: day d in cell d + 5.
        QCOMPARE(w->cellAt(17)->label->text(), QStringLiteral("12\n张三\n李四"));
        QCOMPARE(w->cellAt(36)->label->text(), QStringLiteral("31\n李四"));
        QCOMPARE(w->cellAt(9)->label->text(), QStringLiteral("4\n张三"));
        // A day without bookings shows its bare number, and clicking it opens nothing.
        QCOMPARE(w->cellAt(12)->label->text(), QStringLiteral("7"));
        // A busy day keeps to its cell; the hint names everyone.
        QCOMPARE(w->cellAt(25)->label->text(), QStringLiteral("20\n甲\n乙\n…等4人"));
        // The cell cuts four names down to two and a total, while the tooltip and the cell's ids
        // still carry all four.
        QCOMPARE(w->cellAt(25)->toolTip(), QStringLiteral("甲\n乙\n丙\n丁"));
        QCOMPARE(w->cellAt(25)->ids.size(), 4);
        // Coming days with appointments are marked; past ones stay quiet.
        QCOMPARE(w->cellAt(17)->property("mark").toString(), QStringLiteral("coming"));
        QCOMPARE(w->cellAt(9)->property("mark").toString(), QStringLiteral("past"));

        QTest::mouseClick(w->cellAt(12), Qt::LeftButton); // no appointments: nothing
        QVERIFY(!w->pnlDetail->isVisible());
        QTest::mouseClick(w->cellAt(17), Qt::LeftButton);
        QVERIFY(w->pnlDetail->isVisible());
        QCOMPARE(w->pnlDetail->title(), QStringLiteral("    详细预约"));
        // The detail rows come in order of start, 9:00 before 10:00, and the two columns compared
        // below must line up with them.
        QCOMPARE(column(w->mtDetail, QStringLiteral("hz_Name")), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
        QCOMPARE(column(w->mtDetail, QStringLiteral("Medical_Name")), (QStringList{QStringLiteral("王医生"), QStringLiteral("王医生")}));
        QCOMPARE(column(w->mtDetail, QStringLiteral("Reservation_Content")), (QStringList{QStringLiteral("复查"), QStringLiteral("洗牙")}));

        // Another month shows only its own names.
        w->cbMonth->setCurrentText(QStringLiteral("4"));
        // Changing the month closes the detail panel, since its rows belong to a day no longer on
        // screen.
        QVERIFY(!w->pnlDetail->isVisible());
        QCOMPARE(w->cellAt(3)->label->text(), QStringLiteral("2\n张三")); // April 2024 starts on a Monday
        // All 42 cells, six weeks of seven days, are searched, because a name left over from March
        // could sit in any of them.
        for (int cell = 1; cell <= 42; ++cell)
            QVERIFY(!w->cellAt(cell)->label->text().contains(QStringLiteral("李四")));
        QVERIFY(env.prompter.log.isEmpty());
    }

    // Takes the appointment centre through each way of listing: today, tomorrow, a free range with
    // filters, one doctor and one patient. All of them fill the same ADOQueryMaster, so each
    // choice replaces the rows of the one before.
    void centreLists()
    {
        TestEnv env; // today 2024-03-05
        const qint64 d1 = doctor(env, QStringLiteral("王医生")), d2 = doctor(env, QStringLiteral("刘医生"));
        const qint64 p1 = patient(env, QStringLiteral("张强"), QStringLiteral("ZQ")), p2 = patient(env, QStringLiteral("李四"), QStringLiteral("LS"));
        patient(env, QStringLiteral("赵六"), QStringLiteral("ZL"));
        appointment(env, p1, d1, QDateTime(QDate(2024, 3, 5), QTime(8, 0)), QStringLiteral("今早"));
        // Midnight between the two days is placed here on purpose. The range of a day includes its
        // upper end, so this booking appears under today and again under tomorrow.
        appointment(env, p2, d2, QDateTime(QDate(2024, 3, 6), QTime(0, 0)), QStringLiteral("明天零点"));
        appointment(env, p2, d1, QDateTime(QDate(2024, 3, 6), QTime(14, 0)), QStringLiteral("明天下午"));
        appointment(env, p1, d2, QDateTime(QDate(2024, 3, 20), QTime(9, 0)), QStringLiteral("下月"));
        auto w = open<TfmYYinfo>(env);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("预约中心"));
        QVERIFY(w->btnToday->isChecked());
        QCOMPARE(column(w->ADOQueryMaster, QStringLiteral("Reservation_Content")),
                 (QStringList{QStringLiteral("今早"), QStringLiteral("明天零点")}));
        QCOMPARE(column(w->ADOQueryMaster, QStringLiteral("Doctor_Name")),
                 (QStringList{QStringLiteral("王医生"), QStringLiteral("刘医生")}));
        QCOMPARE(w->cxGridBrowse->footerText(0), QStringLiteral("计数: 2"));
        QCOMPARE(w->dtTo->date(), QDate(2024, 3, 5));
        // The range starts 30 days back by default; February 2024 has 29 days, so 5 March minus 30
        // is 4 February.
        QCOMPARE(w->dtFrom->date(), QDate(2024, 2, 4));
        QCOMPARE(w->nAdd->text(), QStringLiteral("增加预约 &N"));
        QVERIFY(!w->nEdit->isVisible());
        QVERIFY(!w->nFind->isVisible());

        w->btnTomorrow->click();
        QCOMPARE(column(w->ADOQueryMaster, QStringLiteral("Reservation_Content")),
                 (QStringList{QStringLiteral("明天零点"), QStringLiteral("明天下午")}));

        // The range panel: inclusive, filters, and a ticked box without a pick.
        w->btnOther->click();
        QVERIFY(w->pnlRange->isVisible());
        w->dtFrom->setDate(QDate(2024, 3, 5));
        w->dtTo->setDate(QDate(2024, 3, 20));
        w->btnFind->click();
        // Both end days count in full: 8:00 on the 5th and 9:00 on the 20th are inside, which
        // makes all four bookings.
        QCOMPARE(w->ADOQueryMaster->rowCount(), 4);
        QVERIFY(w->pnlRange->isVisible()); // stays open
        w->cbDoctor->setChecked(true);
        w->btnFind->click();
        // A ticked filter without a chosen doctor matches nobody. It must not fall back to showing
        // everyone.
        QCOMPARE(w->ADOQueryMaster->rowCount(), 0);
        QCOMPARE(w->cxGridBrowse->footerText(0), QStringLiteral("计数: 0"));
        w->setPickedDoctor(d2, QStringLiteral("刘医生"));
        w->btnFind->click();
        QCOMPARE(column(w->ADOQueryMaster, QStringLiteral("Reservation_Content")),
                 (QStringList{QStringLiteral("明天零点"), QStringLiteral("下月")}));
        w->cbPatient->setChecked(true);
        w->setPickedPatient(p1, QStringLiteral("张强"));
        w->btnFind->click();
        // The two filters are combined: 张强 has two bookings and 刘医生 has two, but they share just
        // the one on the 20th.
        QCOMPARE(column(w->ADOQueryMaster, QStringLiteral("Reservation_Content")), QStringList{QStringLiteral("下月")});
        // The start is now the 21st and the end still the 20th. A reversed range gives an empty
        // list, and the log check at the end proves that no message appears.
        w->dtFrom->setDate(QDate(2024, 3, 21));
        w->btnFind->click();
        QCOMPARE(w->ADOQueryMaster->rowCount(), 0);
        QTest::mouseClick(w->pnlRange->closeButton(), Qt::LeftButton);
        QVERIFY(!w->pnlRange->isVisible());

        // All of one doctor; patients found by spelling code, then all of one patient.
        w->showDoctor(0);
        // The doctor and patient filters and the reversed range from the panel no longer apply;
        // both bookings of 王医生 are listed.
        QCOMPARE(column(w->ADOQueryMaster, QStringLiteral("Reservation_Content")),
                 (QStringList{QStringLiteral("今早"), QStringLiteral("明天下午")}));
        // Unlike the booking window, the centre lists no patients before something is typed.
        QCOMPARE(w->qyPatients->rowCount(), 0);
        typeText(w->edtPatientSearch, QStringLiteral("Z"));
        // Z matches the codes ZQ and ZL, but not LS.
        QCOMPARE(column(w->qyPatients, QStringLiteral("hz_Name")), (QStringList{QStringLiteral("张强"), QStringLiteral("赵六")}));
        w->showPatient(0);
        QCOMPARE(column(w->ADOQueryMaster, QStringLiteral("Reservation_Content")),
                 (QStringList{QStringLiteral("今早"), QStringLiteral("下月")}));
        w->showPatient(1); // 赵六 has none
        QCOMPARE(w->ADOQueryMaster->rowCount(), 0);
        QCOMPARE(w->cxGridBrowse->footerText(0), QStringLiteral("计数: 0"));
        QVERIFY(env.prompter.log.isEmpty());
    }

    void centreDeleteTellsThePanel()
    {
        TestEnv env;
        const qint64 d = doctor(env, QStringLiteral("王医生")), p = patient(env, QStringLiteral("张三"));
        appointment(env, p, d, QDateTime(QDate(2024, 3, 5), QTime(15, 0)));
        TodayAppointments today(env.db, env.clock);
        // Fills the list once, so that the drop from 1 to 0 below can come only from the deletion.
        today.reload();
        QCOMPARE(today.rowCount(), 1);
        auto w = open<TfmYYinfo>(env);
        // The answer to the confirmation has to be queued before the delete, as the question is
        // asked and answered inside deleteClicked.
        env.prompter.buttons.enqueue(PromptButton::Ok);
        w->deleteClicked();
        QCOMPARE(rowsOf(env), 0);
        QCOMPARE(today.rowCount(), 0);
    }

    // The four bookings differ in start and in the day they were made, so each filter drops a
    // different one: 今天已过 has started already, and 老预约 was made 31 days ago, one day outside the
    // 30-day range.
    void statisticsByPatientDoctorAndBookingDay()
    {
        TestEnv env; // now 2024-03-05 10:30
        const qint64 d1 = doctor(env, QStringLiteral("王医生")), d2 = doctor(env, QStringLiteral("刘医生"));
        const qint64 p1 = patient(env, QStringLiteral("张三")), p2 = patient(env, QStringLiteral("李四"));
        const QDate today(2024, 3, 5);
        appointment(env, p1, d1, QDateTime(today, QTime(11, 0)), QStringLiteral("今天稍后"), today);
        appointment(env, p1, d1, QDateTime(today, QTime(9, 0)), QStringLiteral("今天已过"), today);
        appointment(env, p2, d2, QDateTime(today.addDays(7), QTime(9, 0)), QStringLiteral("老预约"), today.addDays(-31));
        appointment(env, p2, d1, QDateTime(today.addDays(2), QTime(9, 0)), QStringLiteral("后天"), today.addDays(-3));
        auto w = open<TfmYYTotal>(env);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("预约统计"));
        QVERIFY(w->cbExpand->isChecked());
        QVERIFY(w->cbHidePast->isChecked());
        QVERIFY(w->cbDateRange->isChecked());
        // The statistics only read, so the commands for adding, editing, deleting and searching
        // are hidden, while preview and export stay.
        for (QAction *a : {w->nAdd, w->nEdit, w->nDel, w->nFind, w->nAll, w->nRefresh})
            QVERIFY(!a->isVisible());
        QVERIFY(w->nPrintView->isVisible() && w->nImportExcel->isVisible());
        // Booked in the last thirty days and still to come, latest first.
        QCOMPARE(column(w->ADOQueryMaster, QStringLiteral("Reservation_Content")),
                 (QStringList{QStringLiteral("后天"), QStringLiteral("今天稍后")}));
        QCOMPARE(w->cxGridBrowse->footerText(0), QStringLiteral("计数: 2"));

        // Over time: the one later today drops out once its start has passed.
        env.clock.set(QDateTime(today, QTime(11, 0, 1)));
        // Moving the clock does not refresh the window, so the query is run by hand. One second
        // after 11:00 the booking at 11:00 counts as past.
        w->runQuery();
        QCOMPARE(column(w->ADOQueryMaster, QStringLiteral("Reservation_Content")), QStringList{QStringLiteral("后天")});
        w->cbHidePast->setChecked(false);
        // Ticking or clearing a box runs the query again by itself. The past booking returns, but
        // 老预约 is still outside the date range, hence 3.
        QCOMPARE(w->ADOQueryMaster->rowCount(), 3);
        w->dtFrom->setDate(today.addDays(-40)); // widening finds the old booking
        QCOMPARE(w->ADOQueryMaster->rowCount(), 4);
        // Puts the default start back, so that the fourth row can return only because the date
        // range is switched off.
        w->dtFrom->setDate(today.addDays(-30));
        w->cbDateRange->setChecked(false);
        QCOMPARE(w->ADOQueryMaster->rowCount(), 4);

        // Per doctor over the rows shown, with counts in the footers and the chart.
        w->cbDateRange->setChecked(true);
        QCOMPARE(w->ADOQueryMaster->rowCount(), 3);
        w->btnByDoctor->click();
        QVERIFY(w->cxGridBrowse->isGrouped());
        // The counts cover the rows shown and not the whole table: all three belong to 王医生, and
        // 刘医生 is absent because her only booking was made too long ago.
        QCOMPARE(w->counts(), (QList<QPair<QString, int>>{{QStringLiteral("王医生"), 3}}));
        QCOMPARE(w->chartView->chart()->series().size(), 1);
        auto *series = qobject_cast<QAbstractBarSeries *>(w->chartView->chart()->series().first());
        QVERIFY(series);
        // The chart must agree with counts(): the first bar set starts with 3 for 王医生.
        QCOMPARE(series->barSets().first()->at(0), 3.0);

        // Per patient: every appointment ever made, whatever was shown before.
        w->btnByPatient->click();
        // Grouping by patient clears both filters itself, which is why 老预约 is back and 李四 reaches
        // 2.
        QVERIFY(!w->cbHidePast->isChecked());
        QVERIFY(!w->cbDateRange->isChecked());
        QCOMPARE(w->ADOQueryMaster->rowCount(), 4);
        QCOMPARE(w->counts(), (QList<QPair<QString, int>>{{QStringLiteral("张三"), 2}, {QStringLiteral("李四"), 2}}));
        QCOMPARE(w->cxGridBrowse->footerText(0), QStringLiteral("计数: 4"));

        w->btnByDate->click();
        // Counts are per day of booking, not per day of the appointment. The day with 2 comes
        // first, and the two days with 1 follow in date order.
        QCOMPARE(w->counts(), (QList<QPair<QString, int>>{{QStringLiteral("2024-03-05"), 2},
                                                          {QStringLiteral("2024-02-03"), 1},
                                                          {QStringLiteral("2024-03-02"), 1}}));
        // Collapsing and expanding the groups has to work without raising any message.
        w->cbExpand->setChecked(false);
        w->cbExpand->setChecked(true);
        QVERIFY(env.prompter.log.isEmpty());
    }

    void menuCommandsOpenTheWindows()
    {
        TestEnv env;
        TfmMain w(env.context());
        w.show();
        QString centre, stats, entry;
        // The handler must be in place before runCommand, which does not return until the modal
        // window is closed. It closes the window itself; without that the test would hang.
        whenModal<TfmYYinfo>([&](TfmYYinfo *yy) {
            centre = yy->windowTitle();
            // "添加预约" opens the booking window over the centre.
            whenModal<TfmAddYY>([&](TfmAddYY *add) {
                entry = add->windowTitle();
                add->reject();
                // The centre is closed from a later pass of the event loop, once the booking
                // window's own modal loop has ended and the button click has returned. Passing yy
                // as context drops the call if the centre is gone by then.
                QTimer::singleShot(0, yy, &QDialog::reject);
            });
            yy->findChild<QPushButton *>(QStringLiteral("btnAddAppointment"))->click();
        });
        w.runCommand(QStringLiteral("登记预约"));
        QCOMPARE(centre, QStringLiteral("预约中心"));
        QCOMPARE(entry, QStringLiteral("添加预约"));
        whenModal<TfmYYTotal>([&](TfmYYTotal *t) {
            stats = t->windowTitle();
            t->reject();
        });
        w.runCommand(QStringLiteral("预约统计"));
        QCOMPARE(stats, QStringLiteral("预约统计"));
    }

    // The main window's panel learns of bookings in two ways: at once for those made through this
    // program, and by polling for those written by another connection.
    void mainPanelFollowsBookings()
    {
        TestEnv env(TestEnv::Options{.forceSqlite = true});
        const qint64 d = doctor(env, QStringLiteral("王医生")), p = patient(env, QStringLiteral("张三"));
        TfmMain w(env.context());
        w.show();
        auto *panel = w.findChild<QDockWidget *>(QStringLiteral("yyPanel"));
        auto *grid = w.findChild<QTableView *>(QStringLiteral("yyGrid"));
        // With no booking for today the panel stays hidden.
        QVERIFY(!panel->isVisible());
        // The normal interval is checked before startPolling replaces it further down.
        QCOMPARE(w.todayAppointments()->pollInterval(), TfmMain::kAppointmentPollMs);
        QVERIFY(w.commandAction(QStringLiteral("登记预约"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("预约统计"))->isEnabled());

        // A booking made in this program shows at once.
        AppointmentDraft draft{p, d, QDateTime(QDate(2024, 3, 5), QTime(16, 0)), QStringLiteral("补牙"), {}};
        // Booking through the service that env.db supplies is what makes the panel update without
        // waiting for a poll.
        env.db.service<AppointmentBook>().book(draft, env.context().login, env.clock.now());
        QVERIFY(panel->isVisible());
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("yyCount"))->text(), QStringLiteral("共 1 个预约"));

        // One made on another workstation shows at the next check.
        Database other;
        // A second connection to the same database plays the other workstation. Its row is
        // inserted directly and bypasses AppointmentBook, so this program gets no notice of it.
        QVERIFY(other.open(env.db.options()));
        other.insertRow(QStringLiteral("Oral_Reservation"),
                        {{QStringLiteral("Patient_ID"), p}, {QStringLiteral("Reservation_Medical"), d},
                         {QStringLiteral("Reservation_Date"), QDateTime(QDate(2024, 3, 5), QTime(12, 30))}});
        // Polling every 20 ms keeps the test short; QTRY_COMPARE keeps checking until the second
        // row arrives or its timeout ends.
        w.todayAppointments()->startPolling(20);
        QTRY_COMPARE(grid->model()->rowCount(), 2);
        // Rows are ordered by start and not by arrival: the later insert at 12:30 takes row 0 and
        // moves the 16:00 booking to row 1.
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("2024-03-05 12:30"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("yyCount"))->text(), QStringLiteral("共 2 个预约"));
        // The signal is emitted directly instead of simulating a double click. Row 1 is the 16:00
        // booking, so the detail labels must show 补牙.
        emit grid->doubleClicked(grid->model()->index(1, 0));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("yy_content"))->text(), QStringLiteral("补牙"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("yy_doctor"))->text(), QStringLiteral("王医生"));
        other.close();
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc file has to be included
// here, after the class definition.
CLINIC_TEST(AppointmentWindowsTest)
#include "AppointmentWindowsTest.moc"
