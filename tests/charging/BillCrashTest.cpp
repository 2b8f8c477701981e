/*
 * Stops the save of a bill with many lines again and again, and looks at the tables after each
 * round. The save is registered under a name by CRASH_SAVE, and the test hands the harness that
 * name together with a setup that restores the starting state and a check that judges what is
 * left. The check accepts two states, nothing stored or everything stored, and describes anything
 * between them as a problem.
 */
#include "support/CrashHarness.h"
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/Builders.h"

#include "charging/Bills.h"
#include "common/Clock.h"
#include "common/LoginContext.h"

#include <QSqlQuery>
#include <QTest>

// A bill killed at a random moment of its save: every stored bill has all its
// lines and its advance deduction, or nothing of it is stored.
namespace {

// The save and the setup find the patient by this name, so they need not pass an ID to each other.
const QString kPatient = QStringLiteral("断电测试");
constexpr int kLines = 20;

// Gives 0 when the patient does not exist yet, which the setup takes as the sign to create one.
qint64 patientId(Database &db)
{
    return db.scalar(QStringLiteral("SELECT ID FROM Oral_Patient WHERE hz_Name = ?"), {kPatient}).toLongLong();
}

} // namespace

CRASH_SAVE(saveBill)
{
    // Built here from nothing: the save gets a database and no TestEnv, so it needs a login and a
    // clock of its own.
    LoginContext login;
    login.CurrentUserName = LoginContext::kAdministrator;
    login.LoggedIn = true;
    Clock clock;
    BillStore store(db, login, clock);
    Bill bill = store.start(patientId(db));
    // Twenty lines of 1000 to 1019 fen, 20190 fen together. The advance of 100000 yuan covers
    // them, so a complete save also writes a deduction.
    for (int i = 0; i < kLines; ++i)
        bill.lines << BillLine{i + 1, 1000 + i, std::nullopt, {}};
    bill.reduced = bill.paid = bill.linesTotal();
    bill.method = Bill::kDeductAdvance;
    store.save(bill);
}

class BillCrashTest : public QObject {
    Q_OBJECT

private slots:
    void billSaveIsAllOrNothing()
    {
        TestEnv env;
        CrashHarness::Case c;
        c.save = QStringLiteral("saveBill");
        // Meant to be repeated: patient and recharge are made once, while bills and deductions are
        // removed each time. Without that, a second round would find two headers and the check
        // would report it.
        c.setup = [](Database &db) {
            qint64 pid = patientId(db);
            if (!pid) {
                pid = addPatient(db, kPatient);
                db.insertRow(QStringLiteral("Oral_Ysk"), {{QStringLiteral("Hz_ID"), pid}, {QStringLiteral("Yfk_je"), 100000.0}});
            }
            Database::Transaction tx(db);
            db.exec(QStringLiteral("DELETE FROM Oral_Charge"));
            db.exec(QStringLiteral("DELETE FROM Oral_ChargeMain"));
            // Only deductions have Yfk_zc, so the recharge stays and the next bill can be paid
            // from it.
            db.exec(QStringLiteral("DELETE FROM Oral_Ysk WHERE Yfk_zc IS NOT NULL"));
            tx.commit();
        };
        // An empty text means the state is allowed; any other text is the description of the
        // problem.
        c.check = [](Database &db) -> QString {
            auto n = [&](const QString &sql) { return db.scalar(sql).toInt(); };
            const int headers = n(QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain"));
            const int lines = n(QStringLiteral("SELECT COUNT(*) FROM Oral_Charge"));
            const int deductions = n(QStringLiteral("SELECT COUNT(*) FROM Oral_Ysk WHERE Yfk_zc IS NOT NULL"));
            // Counts the lines that have a header with the same number. Twenty lines stored under
            // a wrong number would pass the plain count but not this one.
            const int matched = n(QStringLiteral("SELECT COUNT(*) FROM Oral_Charge l JOIN Oral_ChargeMain h ON h.Charge_dh = l.Charge_dh"));
            if (headers == 0 && lines == 0 && deductions == 0) {
                CrashHarness::noteState(CrashHarness::State::Untouched);
                return {};
            }
            if (headers == 1 && lines == kLines && matched == kLines && deductions == 1) {
                CrashHarness::noteState(CrashHarness::State::Applied);
                return {};
            }
            return QStringLiteral("%1 headers, %2 lines (%3 under a header), %4 deductions")
                .arg(headers)
                .arg(lines)
                .arg(matched)
                .arg(deductions);
        };
        const CrashHarness::Report r = CrashHarness::run(env.db, c, 25);
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.problems.isEmpty(), qPrintable(r.summary()));
        // Every one of the 25 rounds has to end in one of the two states, so a round that was
        // never judged fails the test as well.
        QCOMPARE(r.untouched + r.applied, 25);
    }
};

CLINIC_TEST(BillCrashTest)
#include "BillCrashTest.moc"
