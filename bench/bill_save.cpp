// Saving a bill and reading a patient's arrears and advance balance, in a store
// that already holds many bill lines (SQLite).
//   bench_bill_save [lines]      default: 1000000
// Prints the median and the 90th percentile of each.
#include "BenchSupport.h"
#include "charging/Bills.h"
#include "common/Clock.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

unsigned next(unsigned &s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

void fill(Database &db, qint64 lines, int patients, int items)
{
    Database::Transaction tx(db);
    QSqlQuery p(db.connection());
    p.prepare(QStringLiteral("INSERT INTO Oral_Patient (hz_Name) VALUES (?)"));
    for (int i = 0; i < patients; ++i) {
        p.bindValue(0, QStringLiteral("患者%1").arg(i));
        p.exec();
    }
    for (int i = 0; i < items; ++i)
        db.insertRow(QStringLiteral("Oral_ChargeItem"), {{QStringLiteral("Charge_Name"), QStringLiteral("项目%1").arg(i)},
                                                         {QStringLiteral("Charge_Price"), 10.0 * (i + 1)}});
    QSqlQuery h(db.connection()), l(db.connection()), y(db.connection());
    h.prepare(QStringLiteral("INSERT INTO Oral_ChargeMain (Charge_dh,Patient_id,Charge_YH,Charge_Sskx,CREATEDATE) VALUES (?,?,?,?,?)"));
    l.prepare(QStringLiteral("INSERT INTO Oral_Charge (Charge_dh,Charge_ID,Charge_Price,Charge_Count,Patient_id) VALUES (?,?,?,?,?)"));
    y.prepare(QStringLiteral("INSERT INTO Oral_Ysk (Hz_ID,Yfk_je,Yfk_zc) VALUES (?,?,?)"));
    unsigned s = 7;
    qint64 written = 0;
    int bill = 0;
    const QDateTime base(QDate(2020, 1, 1), QTime(8, 0));
    while (written < lines) {
        const int pid = 1 + int(next(s) % unsigned(patients));
        const QString dh = QStringLiteral("B%1").arg(++bill);
        const int n = 1 + int(next(s) % 7u);
        double total = 0;
        for (int k = 0; k < n; ++k) {
            const double price = 10.0 * (1 + next(s) % 50u);
            l.bindValue(0, dh);
            l.bindValue(1, 1 + int(next(s) % unsigned(items)));
            l.bindValue(2, price);
            l.bindValue(3, 1);
            l.bindValue(4, pid);
            l.exec();
            total += price;
        }
        written += n;
        h.bindValue(0, dh);
        h.bindValue(1, pid);
        h.bindValue(2, total);
        h.bindValue(3, next(s) % 8u == 0 ? total / 2 : total);
        h.bindValue(4, base.addSecs(bill * 60));
        h.exec();
        if (next(s) % 4u == 0) {
            y.bindValue(0, pid);
            y.bindValue(1, 500.0);
            y.bindValue(2, QVariant(QMetaType(QMetaType::Double)));
            y.exec();
            y.bindValue(0, pid);
            y.bindValue(1, QVariant(QMetaType(QMetaType::Double)));
            y.bindValue(2, 100.0);
            y.exec();
        }
    }
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    SetUpBenchProcess();
    QCoreApplication app(argc, argv);
    const qint64 lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    Database db;
    if (!OpenBenchStore(db, dir))
        return 1;
    const int patients = int(std::max<qint64>(1000, lines / 20));
    QElapsedTimer t;
    t.start();
    fill(db, lines, patients, 60);
    std::printf("store: %lld lines, %d patients, filled in %.1f s\n", lines, patients, t.elapsed() / 1000.0);

    LoginContext login;
    login.CurrentUserName = QStringLiteral("管理员");
    login.CurrentCompanyID = QStringLiteral("1");
    Clock clock;
    BillStore store(db, login, clock);
    unsigned s = 11;
    std::vector<double> save, read;
    for (int run = 0; run < 300; ++run) {
        const qint64 pid = 1 + next(s) % unsigned(patients);
        Bill b = store.start(pid);
        for (int k = 0; k < 20; ++k)
            b.lines << BillLine{1 + qint64(next(s) % 60u), 1000 * (1 + qint64(next(s) % 30u)), 1, {}};
        b.reduced = b.paid = b.linesTotal();
        b.method = run % 5 == 0 ? Bill::kDeductAdvance : QStringLiteral("现金");
        QElapsedTimer e;
        e.start();
        store.save(b);
        save.push_back(e.nsecsElapsed() / 1e6);
    }
    for (int run = 0; run < 5000; ++run) {
        const qint64 pid = 1 + next(s) % unsigned(patients);
        QElapsedTimer e;
        e.start();
        const Money::Fen a = BillStore::arrears(db, pid);
        const Money::Fen b = BillStore::advanceBalance(db, pid);
        read.push_back(e.nsecsElapsed() / 1e6);
        Q_UNUSED(a);
        Q_UNUSED(b);
    }
    std::printf("save a 20-line bill:          median %.3f ms, p90 %.3f ms (goal < 20 ms)\n", Percentile(save, 0.5),
                Percentile(save, 0.9));
    std::printf("arrears + advance balance:    median %.3f ms, p90 %.3f ms (goal < 1 ms)\n", Percentile(read, 0.5),
                Percentile(read, 0.9));
    return 0;
}
