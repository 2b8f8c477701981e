#include "support/DeskProcess.h"
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/Builders.h"

#include "charging/Bills.h"
#include "charging/ChargeQueries.h"
#include "data/DeleteGuard.h"

#include <QSemaphore>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <functional>
#include <memory>

using Fen = Money::Fen;

namespace {

LoginContext deskLogin(const QString &name)
{
    LoginContext l;
    l.CurrentUserName = name;
    l.CurrentCompanyID = QStringLiteral("1");
    l.LoggedIn = true;
    return l;
}

void recharge(Database &db, qint64 patient, double amount)
{
    db.insertRow(QStringLiteral("Oral_Ysk"), {{QStringLiteral("Hz_ID"), patient}, {QStringLiteral("Yfk_je"), amount}});
}

// A bill of `amount` fen for the patient, paid in full, by the advance or in cash.
Bill billFor(BillStore &store, qint64 patient, Fen amount, bool fromAdvance)
{
    Bill b = store.start(patient);
    b.lines << BillLine{1, amount, {}, {}};
    b.reduced = b.paid = amount;
    b.method = fromAdvance ? Bill::kDeductAdvance : QStringLiteral("现金");
    return b;
}

qint64 count(Database &db, const QString &sql, const QVariantList &values = {})
{
    return db.scalar(sql, values).toLongLong();
}

// Another workstation in the middle of a save: on a thread with a connection of
// its own it runs `work` inside a transaction and keeps that transaction open
// until released or until holdMs have passed, then commits. The save in this
// thread meanwhile finds the other one's locks held and its rows not yet stored.
class HeldDesk {
public:
    HeldDesk(const DatabaseOptions &options, std::function<void(Database &)> work, int holdMs = 300)
    {
        m_thread.reset(QThread::create([this, options, work = std::move(work), holdMs] {
            Database db;
            QString error;
            if (!db.open(options, &error)) {
                m_error = error;
                m_held.release();
                return;
            }
            try {
                Database::Transaction tx(db);
                work(db);
                m_held.release();
                m_release.tryAcquire(1, holdMs);
                tx.commit();
            } catch (const DbError &e) {
                m_error = e.message();
                m_held.release();
            }
        }));
        m_thread->start();
    }
    ~HeldDesk() { finish(); }

    // Waits until the other desk holds its transaction; its error when it could not.
    QString held()
    {
        if (!m_held.tryAcquire(1, 60000))
            return QStringLiteral("the other desk never got its transaction");
        return m_error;
    }
    void release() { m_release.release(); }
    // Lets the other desk commit and waits for it; its error when the commit failed.
    QString finish()
    {
        release();
        m_thread->wait(60000);
        return m_error;
    }

private:
    std::unique_ptr<QThread> m_thread;
    QSemaphore m_held, m_release;
    QString m_error;
};

// Each desk process saves a bill of 100.00 paid from the advance for the patient named.
DESK_JOB(deduct100)
{
    const LoginContext login = deskLogin(QStringLiteral("收费员"));
    Clock clock;
    BillStore store(db, login, clock);
    Bill b = billFor(store, arg.toLongLong(), 10000, true);
    store.save(b);
}

// Collects Qt's warnings while it lives.
class WarningTrap {
public:
    WarningTrap() { m_previous = qInstallMessageHandler(&WarningTrap::handler); }
    ~WarningTrap() { qInstallMessageHandler(m_previous); }
    static QStringList &seen()
    {
        static QStringList s;
        return s;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            seen() << text;
    }
    QtMessageHandler m_previous;
};

} // namespace

// Two workstations on one store at the same moment: deductions from one
// patient's advance never overdraw it, a write lock held elsewhere is waited for,
// a patient cannot be deleted under a bill being saved (nor a bill saved for a
// patient being deleted), and a bill's header or the bill itself is never
// written over another desk's correction or delete.
class TwoDesksTest : public QObject {
    Q_OBJECT

private slots:
    // Two processes save a deducting bill for the same patient at the same
    // instant, round after round: the balance of 150.00 pays 100.00 and 50.00.
    void deductionsAtTheSameInstant()
    {
        TestEnv env;
        DeskProcess a(env.db.options(), QStringLiteral("deduct100")), b(env.db.options(), QStringLiteral("deduct100"));
        QVERIFY2(a.ready(), qPrintable(a.startError()));
        QVERIFY2(b.ready(), qPrintable(b.startError()));
        QStringList wrong;
        for (int round = 0; round < 30; ++round) {
            const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
            recharge(env.db, pid, 150);
            const QList<DeskProcess::Answer> r = DeskProcess::together({&a, &b}, QString::number(pid));
            for (const DeskProcess::Answer &x : r)
                if (!x.ok)
                    wrong << QStringLiteral("round %1: a save failed: %2").arg(round).arg(x.error);
            const Fen balance = BillStore::advanceBalance(env.db, pid);
            if (balance != 0)
                wrong << QStringLiteral("round %1: balance %2").arg(round).arg(Money::text2(balance));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    // What the other desk holds while this desk saves, and what this desk's save
    // must then have done. The other desk's transaction ends after a moment; this
    // desk waits for it, on SQLite too (its transaction takes the write lock
    // first, so the busy timeout applies), and then reads what it left.
    void aSaveWaitsForTheOtherDesk_data()
    {
        QTest::addColumn<int>("other");   // 0: deducts 100.00 from the same patient, 1: recharges another patient
        QTest::addColumn<int>("mine");    // 0: a bill of 100.00 from the advance, 1: a refund of 100.00
        QTest::addColumn<qint64>("deducted");  // by this desk's bill (fen)
        QTest::addColumn<bool>("refunded");
        QTest::addColumn<qint64>("balance");
        QTest::newRow("deduction after the other desk's deduction") << 0 << 0 << qint64(5000) << false << qint64(0);
        QTest::newRow("refund after the other desk's deduction") << 0 << 1 << qint64(0) << false << qint64(5000);
        QTest::newRow("deduction while another patient is recharged") << 1 << 0 << qint64(10000) << false << qint64(5000);
    }
    void aSaveWaitsForTheOtherDesk()
    {
        QFETCH(int, other);
        QFETCH(int, mine);
        QFETCH(qint64, deducted);
        QFETCH(bool, refunded);
        QFETCH(qint64, balance);
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三")), someoneElse = addPatient(env.db, QStringLiteral("张三"));
        recharge(env.db, pid, 150);
        const LoginContext login = deskLogin(QStringLiteral("李四"));
        HeldDesk desk(env.db.options(), [&](Database &db) {
            if (other == 0) {
                BillStore store(db, login, env.clock);
                Bill b = billFor(store, pid, 10000, true);
                b.number = QStringLiteral("OTHER");
                store.save(b);
            } else {
                AdvanceAccount(db, env.clock).recharge(someoneElse, 5000, QStringLiteral("现金"), {}, {});
            }
        });
        QCOMPARE(desk.held(), QString());
        try {
            if (mine == 0) {
                BillStore store(env.db, env.ctx->login, env.clock);
                Bill b = billFor(store, pid, 10000, true);
                QCOMPARE(store.save(b), Fen(deducted));
            } else {
                QCOMPARE(bool(AdvanceAccount(env.db, env.clock).refund(pid, 10000, QStringLiteral("退款"))), refunded);
            }
        } catch (const DbError &e) {
            QFAIL(qPrintable(QStringLiteral("this desk's save failed: ") + e.message()));
        }
        QCOMPARE(desk.finish(), QString());
        QCOMPARE(BillStore::advanceBalance(env.db, pid), Fen(balance));
    }

    // A write lock held longer than the busy timeout: the save gives up with a
    // message the user can act on, not the engine's text, and stores nothing.
    void aLockHeldTooLongIsToldInChinese()
    {
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
        recharge(env.db, pid, 150);
        const LoginContext login = deskLogin(QStringLiteral("李四"));
        HeldDesk desk(env.db.options(), [&](Database &db) { AdvanceAccount(db, env.clock).refund(pid, 1000, {}); }, 60000);
        QCOMPARE(desk.held(), QString());
        DatabaseOptions impatient = env.db.options();
        impatient.busyTimeoutMs = 200;
        Database mine;
        QVERIFY(mine.open(impatient));
        BillStore store(mine, env.ctx->login, env.clock);
        Bill b = billFor(store, pid, 10000, true);
        QString message;
        try {
            store.save(b);
        } catch (const DbError &e) {
            message = e.message();
        }
        QCOMPARE(message, Database::kBusyMessage);
        QCOMPARE(desk.finish(), QString());
        QCOMPARE(count(env.db, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")), 0);
        QCOMPARE(BillStore::advanceBalance(env.db, pid), Fen(14000));
    }

    // The patient is deleted on one desk while the other saves a bill for him,
    // in both orders: either the bill is stored and the delete refused, or the
    // patient is gone and the bill refused. Never a bill without its patient.
    void deleteWhileABillIsBeingSaved()
    {
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
        const LoginContext login = deskLogin(QStringLiteral("李四"));
        HeldDesk desk(env.db.options(), [&](Database &db) {
            BillStore store(db, login, env.clock);
            Bill b = billFor(store, pid, 10000, false);
            store.save(b);
        });
        QCOMPARE(desk.held(), QString());
        QString message;
        try {
            DeleteGuard::deleteRow(env.db, QStringLiteral("Oral_Patient"), pid);
        } catch (const DbError &e) {
            message = e.message();
        }
        QCOMPARE(desk.finish(), QString());
        QCOMPARE(message, QStringLiteral("该患者已有收费记录 1 条,不能删除!"));
        QCOMPARE(count(env.db, QStringLiteral("SELECT COUNT(*) FROM Oral_Patient WHERE ID = ?"), {pid}), 1);
    }

    void billWhileThePatientIsBeingDeleted()
    {
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
        HeldDesk desk(env.db.options(), [&](Database &db) { DeleteGuard::deleteRow(db, QStringLiteral("Oral_Patient"), pid); });
        QCOMPARE(desk.held(), QString());
        BillStore store(env.db, env.ctx->login, env.clock);
        Bill b = billFor(store, pid, 10000, false);
        QString message;
        try {
            store.save(b);
        } catch (const DbError &e) {
            message = e.message();
        }
        QCOMPARE(desk.finish(), QString());
        QCOMPARE(message, BillStore::kPatientGone);
        QVERIFY(!b.isStored());
        QCOMPARE(count(env.db, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")), 0);
        QCOMPARE(count(env.db, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge")), 0);
        QCOMPARE(DeleteGuard::orphans(env.db), QString());
    }

    // Deleted by another desk before this desk saves: nothing naming him is stored.
    void thePatientWasDeletedBefore()
    {
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
        DeleteGuard::deleteRow(env.db, QStringLiteral("Oral_Patient"), pid);
        BillStore store(env.db, env.ctx->login, env.clock);
        AdvanceAccount account(env.db, env.clock);
        const std::function<void()> saves[] = {
            [&] {
                Bill b = billFor(store, pid, 10000, false);
                store.save(b);
            },
            [&] { account.recharge(pid, 10000, QStringLiteral("现金"), {}, {}); },
            [&] { account.refund(pid, 100, {}); },
        };
        for (const auto &save : saves) {
            QString message;
            try {
                save();
            } catch (const DbError &e) {
                message = e.message();
            }
            QCOMPARE(message, BillStore::kPatientGone);
        }
        QCOMPARE(count(env.db, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")), 0);
        QCOMPARE(count(env.db, QStringLiteral("SELECT COUNT(*) FROM Oral_Ysk")), 0);
    }

    // This desk stored a bill; another corrects it (主明细方式收费查询) and then
    // deletes it. Re-saving this desk's header, or deleting with this desk's
    // copy, is refused each time with who did what, and writes nothing.
    void headerResavedAfterAnotherDesk()
    {
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三"));
        BillStore store(env.db, env.ctx->login, env.clock);
        Bill mine = billFor(store, pid, 20000, false);
        store.save(mine);
        const QVariant listedVersion = mine.version;

        Database other;
        QVERIFY(other.open(env.db.options()));
        const LoginContext li = deskLogin(QStringLiteral("李四"));
        FixedClock later(env.clock.now().addSecs(90));
        std::optional<BillCorrection> c = ChargeQueries::readCorrection(other, mine.id);
        QVERIFY(c);
        c->paid = 15000;
        QVERIFY(ChargeQueries::saveCorrection(other, li, later, *c));

        const QString changed = QStringLiteral("该记录已被 李四 于 2024-03-05 10:31:30 修改,");
        mine.memo = QStringLiteral("改");
        mine.paid = 20000;
        QString message;
        try {
            store.save(mine);
        } catch (const LostEditError &e) {
            message = e.message();
        }
        QCOMPARE(message, changed + QStringLiteral("您的修改没有保存。"));
        message.clear();
        try {
            ChargeQueries::deleteBill(env.db, mine.number, listedVersion);
        } catch (const LostEditError &e) {
            message = e.message();
        }
        QCOMPARE(message, changed + ChargeQueries::kNotDeleted);
        QCOMPARE(Money::fromStore(env.db.scalar(QStringLiteral("SELECT Charge_Sskx FROM Oral_ChargeMain"))), Fen(15000));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Charge_Memo FROM Oral_ChargeMain")).toString(), QString());
        QCOMPARE(count(env.db, QStringLiteral("SELECT COUNT(*) FROM Oral_Charge")), 1);

        // Deleted by the other desk with the version it read: a re-save here stores nothing.
        ChargeQueries::deleteBill(other, mine.number, c->version);
        message.clear();
        try {
            store.save(mine);
        } catch (const LostEditError &e) {
            message = e.message();
        }
        QCOMPARE(message, QStringLiteral("该记录已被其他用户删除,您的修改没有保存。"));
        QCOMPARE(count(env.db, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")), 0);
    }

    // Two desks make the same bill number at once: the one that comes second
    // takes the next number, and ends its refused statement cleanly (on
    // PostgreSQL Qt warned "Unable to free statement" on every clash).
    void aNumberClashIsRetriedQuietly()
    {
        TestEnv env;
        const qint64 pid = addPatient(env.db, QStringLiteral("张三")), otherPatient = addPatient(env.db, QStringLiteral("张三"));
        const LoginContext login = deskLogin(QStringLiteral("李四"));
        HeldDesk desk(env.db.options(), [&](Database &db) {
            BillStore store(db, login, env.clock);
            Bill b = billFor(store, otherPatient, 5000, false);
            store.save(b);
        });
        QCOMPARE(desk.held(), QString());
        BillStore store(env.db, env.ctx->login, env.clock);
        Bill b = billFor(store, pid, 10000, false);
        const QString first = b.number;
        WarningTrap::seen().clear();
        {
            WarningTrap trap;
            try {
                store.save(b);
            } catch (const DbError &e) {
                QFAIL(qPrintable(e.message()));
            }
        }
        QCOMPARE(desk.finish(), QString());
        QCOMPARE(WarningTrap::seen(), QStringList());
        QCOMPARE(b.number, BillStore::numberAt(env.clock.now().addMSecs(1)));
        QVERIFY(b.number != first);
        QCOMPARE(count(env.db, QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain")), 2);
    }
};

CLINIC_TEST(TwoDesksTest)
#include "TwoDesksTest.moc"
