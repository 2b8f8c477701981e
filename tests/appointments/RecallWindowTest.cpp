/*
 * Opens the recall list over a small set of patients and checks which of them it shows, in what
 * order, and what can be done from a row. fill() stores patients whose due days lie before, on and
 * after today, plus two who have none. The filter test sets the range, overdue box and doctor and
 * then queries; the other tests put the current row on a patient and record a call or open a
 * booking for him. What a call leaves behind is checked in Oral_RecallCall and, where it is kept,
 * in the list too.
 */
#include "support/ClinicRows.h"
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"

#include "appointments/TfmAddYY.h"
#include "appointments/TfmRecallList.h"
#include "common/FloatingPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace ClinicRows;
using namespace WindowDriver;

// The recall list ("复诊提醒") over a small clinic on Tuesday 2024-03-05.
class RecallWindowTest : public QObject {
    Q_OBJECT

    struct Clinic {
        qint64 li = 0, wang = 0;
        qint64 jia = 0, yi = 0, bing = 0;
    };

    // A due day is the later of the last visit and last bill plus the patient's interval in
    // months; the first date stands in when there is neither.
    static Clinic fill(TestEnv &env)
    {
        Clinic c;
        c.li = doctor(env, QStringLiteral("李医生"));
        c.wang = doctor(env, QStringLiteral("王医生"));
        c.jia = patient(env, {QStringLiteral("甲"), c.li, 6, QDate(2022, 1, 1), QStringLiteral("13800000001")});
        // 5 September 2023 plus 6 months is 5 March 2024. The first date in 2022 plays no part
        // once there is a visit.
        visit(env, c.jia, QDate(2023, 9, 5)); // due today
        c.yi = patient(env, {QStringLiteral("乙"), c.li, 6, QDate(2022, 1, 1)});
        visit(env, c.yi, QDate(2023, 3, 1));
        // The bill is later than the visit and wins. Counted from the visit of 1 March 2023, this
        // patient would have been due on 1 September 2023 and be overdue.
        bill(env, c.yi, QDate(2023, 9, 10)); // due 10 March
        // 30 November plus 3 months would be 30 February, so it falls back to the last day, the
        // 29th in 2024.
        c.bing = patient(env, {QStringLiteral("丙"), c.wang, 3, QDate(2023, 11, 30)}); // never came back: due 29 Feb
        const qint64 ding = patient(env, {QStringLiteral("丁"), c.li, 0, QDate(2022, 1, 1)}); // no interval
        visit(env, ding, QDate(2023, 9, 5));
        const qint64 wu = patient(env, {QStringLiteral("戊"), c.wang, 12, QDate(2022, 1, 1)});
        visit(env, wu, QDate(2023, 3, 20)); // due 20 March
        patient(env, {QStringLiteral("己"), c.li, 6, QDate()}); // nothing to count from
        return c;
    }

    // Names in row order, so the comparisons also check that the earliest due comes first.
    static QStringList names(const TfmRecallList &w)
    {
        QStringList out;
        for (int r = 0; r < w.ADOQueryMaster->rowCount(); ++r)
            out << w.ADOQueryMaster->value(r, QStringLiteral("hz_Name")).toString();
        return out;
    }

private slots:
    void filtersAgainstTheData_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<QStringList>("shown");
        const QString all = QStringLiteral("全部医生");
        // Due on 29 February, 5 March and 10 March, in that order.
        QTest::newRow("the week, with overdue") << QDate(2024, 3, 5) << QDate(2024, 3, 12) << true << all
                                                << QStringList{"丙", "甲", "乙"};
        QTest::newRow("the week only") << QDate(2024, 3, 5) << QDate(2024, 3, 12) << false << all << QStringList{"甲", "乙"};
        // 乙 is due exactly on the first day of the range and 戊 exactly on the last.
        QTest::newRow("both ends count") << QDate(2024, 3, 10) << QDate(2024, 3, 20) << false << all
                                         << QStringList{"乙", "戊"};
        // 丙 was due before 1 March and gets in through the overdue box; 戊 lies within the range.
        // The patients of 李医生 drop out.
        QTest::newRow("one doctor") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << true << QStringLiteral("王医生")
                                    << QStringList{"丙", "戊"};
        QTest::newRow("nobody due") << QDate(2024, 4, 1) << QDate(2024, 4, 30) << false << all << QStringList{};
    }
    void filtersAgainstTheData()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, overdue);
        QFETCH(QString, doctor);
        QFETCH(QStringList, shown);
        TestEnv env;
        fill(env);
        auto w = openWindow<TfmRecallList>(env);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("复诊提醒"));
        // At opening: due this week, overdue included.
        QCOMPARE(names(*w), (QStringList{"丙", "甲", "乙"}));
        w->dtFrom->setDate(from);
        w->dtTo->setDate(to);
        w->cbOverdue->setChecked(overdue);
        pick(w->cbDoctor, doctor);
        w->btnQuery->click();
        QCOMPARE(names(*w), shown);
        // Rows whose filter leaves 丙 out have nothing to check here.
        if (shown.contains(QStringLiteral("丙"))) {
            const int r = int(names(*w).indexOf(QStringLiteral("丙")));
            QCOMPARE(w->ADOQueryMaster->value(r, QStringLiteral("Recall_State")).toString(), QStringLiteral("已超期"));
            QCOMPARE(w->ADOQueryMaster->value(r, QStringLiteral("Recall_Due")).toDateTime().date(), QDate(2024, 2, 29));
        }
    }

    void callOutcomeIsKept()
    {
        TestEnv env;
        const Clinic c = fill(env);
        auto w = openWindow<TfmRecallList>(env);
        QVERIFY(w);
        // The call panel takes its patient from the current row, so the row must be set before it
        // opens.
        w->ADOQueryMaster->setCurrentRow(int(names(*w).indexOf(QStringLiteral("甲"))));
        w->openCallPanel();
        QVERIFY(w->pnlCall->isVisible());
        // The refused confirmation stores nothing, and the same panel is then filled in without
        // being opened again.
        w->btnCallOk->click(); // no outcome chosen
        QVERIFY(env.prompter.saw(QStringLiteral("请选择回访结果!")));
        pick(w->cbResult, QStringLiteral("无人接听"));
        typeInto(w->edtMemo, QStringLiteral("下午再打"));
        w->btnCallOk->click();
        QVERIFY(!w->pnlCall->isVisible());
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Call_Result FROM Oral_RecallCall WHERE Patient_ID = ?"), {c.jia}).toString(),
                 QStringLiteral("无人接听"));
        // The list shows it on the patient's row.
        const int r = int(names(*w).indexOf(QStringLiteral("甲")));
        QCOMPARE(w->ADOQueryMaster->value(r, QStringLiteral("Call_Result")).toString(), QStringLiteral("无人接听"));
        QCOMPARE(w->ADOQueryMaster->value(r, QStringLiteral("Call_Memo")).toString(), QStringLiteral("下午再打"));
    }

    void callNeedsTheAppendRight()
    {
        TestEnv env;
        fill(env);
        // The second field is the append right, the one a new call needs; the others stay granted.
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("复诊提醒"), QStringLiteral("True|False|True|True|True|True|True")}});
        auto w = openWindow<TfmRecallList>(env);
        QVERIFY(w);
        w->ADOQueryMaster->first();
        w->openCallPanel();
        QVERIFY(!w->pnlCall->isVisible());
        QVERIFY(env.prompter.saw(TfmBaseChildBrowse::kNoAppend));
        pick(w->cbResult, QStringLiteral("已联系"));
        // Saving is called directly, past the panel that did not open, so it has to check the
        // right itself.
        QVERIFY(!w->saveCall());
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_RecallCall")).toInt(), 0);
    }

    void bookingOpensForThePatient()
    {
        TestEnv env;
        const Clinic c = fill(env);
        auto w = openWindow<TfmRecallList>(env);
        QVERIFY(w);
        w->ADOQueryMaster->setCurrentRow(int(names(*w).indexOf(QStringLiteral("乙"))));
        qint64 booked = 0;
        QString shown;
        // Must be set up before the click: the booking window is modal, and the click does not
        // return until it is closed.
        whenModal<TfmAddYY>([&](TfmAddYY *entry) {
            booked = entry->draft().patientId;
            shown = entry->cbPatient->currentText();
            // Closing without booking ends the modal window and lets the test go on.
            entry->reject();
        });
        w->findChild<QPushButton *>(QStringLiteral("btnBook"))->click();
        // Would still be 0 had the booking window never opened.
        QCOMPARE(booked, c.yi);
        QCOMPARE(shown, QStringLiteral("乙"));
    }
};

CLINIC_TEST(RecallWindowTest)
#include "RecallWindowTest.moc"
