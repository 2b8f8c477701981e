/*
 * Drives the progress window against a test database with three open orders: one not yet sent, one
 * late back from the laboratory and one in time. The tests read the list through the window's
 * record set, click the step buttons by object name, then compare the list, the last message or
 * the stored row. A button works on the current row of the record set, so locate() comes before
 * the click.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"
#include "OrderRows.h"

#include "common/FloatingPanel.h"
#include "denture/TfmProcessSteps.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace WindowDriver;

// "加工进度" on Tuesday 2024-03-05: the due list and the step buttons.
class ProcessStepsWindowTest : public QObject {
    Q_OBJECT

    struct Orders {
        qint64 unsent = 0, lateBack = 0, inTime = 0;
    };

    static Orders fill(TestEnv &env)
    {
        Orders o;
        // A null date is not valid, so {} for sent leaves Process_SentDate out of the insert and
        // the order counts as not sent.
        auto order = [&](const char *patient, const QDate &ordered, int days, const QDate &sent) {
            QVariantMap v = OrderRows::priced(1, 100, 300, ordered);
            v.insert(QStringLiteral("Process_Patient"), OrderRows::patient(env.db, QString::fromUtf8(patient), {}));
            v.insert(QStringLiteral("Process_Days"), days);
            if (sent.isValid())
                v.insert(QStringLiteral("Process_SentDate"), sent);
            return OrderRows::order(env.db, v);
        };
        o.unsent = order("甲", QDate(2024, 3, 1), 5, {});                         // should have gone out on the 1st
        o.lateBack = order("乙", QDate(2024, 3, 2), 1, QDate(2024, 3, 2));        // due back on the 3rd
        o.inTime = order("丙", QDate(2024, 3, 4), 10, QDate(2024, 3, 4));         // due back on the 14th
        return o;
    }

    static QStringList column(const TfmProcessSteps &w, const QString &field)
    {
        // Values come in row order, so the comparisons check the sorting of the list as well as
        // its contents.
        QStringList out;
        for (int r = 0; r < w.ADOQueryMaster->rowCount(); ++r)
            out << w.ADOQueryMaster->value(r, field).toString();
        return out;
    }

private slots:
    void dueListAndSteps()
    {
        TestEnv env;
        const Orders o = fill(env);
        auto w = openWindow<TfmProcessSteps>(env);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("加工进度"));
        QCOMPARE(column(*w, QStringLiteral("PatientName")), (QStringList{"甲", "乙", "丙"}));
        QCOMPARE(column(*w, QStringLiteral("StepText")), (QStringList{"待送出", "加工中", "加工中"}));
        // On 5 March the 1st is 4 days past and the 3rd 2 days past; the 14th is still ahead,
        // which gives an empty text.
        QCOMPARE(column(*w, QStringLiteral("LateText")), (QStringList{"送出超期 4 天", "收件超期 2 天", ""}));

        w->cbLateOnly->setChecked(true);
        QCOMPARE(column(*w, QStringLiteral("PatientName")), (QStringList{"甲", "乙"}));

        // 乙 comes back today: no longer late.
        QVERIFY(w->ADOQueryMaster->locate(QStringLiteral("ID"), o.lateBack));
        w->findChild<QPushButton *>(QStringLiteral("btnReceive"))->click();
        QCOMPARE(column(*w, QStringLiteral("PatientName")), (QStringList{"甲"}));
        // With the filter off the received order is listed again: it waits for its fitting and is
        // still open.
        w->cbLateOnly->setChecked(false);
        QCOMPARE(column(*w, QStringLiteral("StepText")), (QStringList{"待送出", "待试戴", "加工中"}));

        // A step out of turn is refused with its reason.
        QVERIFY(w->ADOQueryMaster->locate(QStringLiteral("ID"), o.unsent));
        w->findChild<QPushButton *>(QStringLiteral("btnFit"))->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("该加工单尚未收件!"));
        // Fitted orders leave the list.
        QVERIFY(w->ADOQueryMaster->locate(QStringLiteral("ID"), o.lateBack));
        w->findChild<QPushButton *>(QStringLiteral("btnFit"))->click();
        QCOMPARE(column(*w, QStringLiteral("PatientName")), (QStringList{"甲", "丙"}));
    }

    void stepsNeedTheEditRight()
    {
        TestEnv env;
        const Orders o = fill(env);
        // The third of the seven flags is the one withheld, and the test ties it to the message
        // about changing data. The window still opens and lists the orders.
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("加工进度"), QStringLiteral("True|True|False|True|True|True|True")}});
        auto w = openWindow<TfmProcessSteps>(env);
        QVERIFY(w);
        QVERIFY(w->ADOQueryMaster->locate(QStringLiteral("ID"), o.unsent));
        w->findChild<QPushButton *>(QStringLiteral("btnSend"))->click();
        QCOMPARE(env.prompter.last(), QStringLiteral("您没有修改数据的权限,请联系管理员!"));
        QVERIFY(env.db.scalar(QStringLiteral("SELECT Process_SentDate FROM Oral_Process WHERE ID = ?"), {o.unsent}).isNull());
        // Linking a bill line changes the order too, so without the right its panel stays shut.
        w->findChild<QPushButton *>(QStringLiteral("btnLinkCharge"))->click();
        QVERIFY(!w->pnlLink->isVisible());
    }
};

CLINIC_TEST(ProcessStepsWindowTest)
#include "ProcessStepsWindowTest.moc"
