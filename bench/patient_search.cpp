// Patient search by name or pinyin initials over 10k, 100k and 1M patients.
// Reports the median time of one search for typed texts of 1 to 6 characters.
//   bench_patient_search [sizes...]      e.g. bench_patient_search 10000 100000
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Schema.h"
#include "shell/DemoClinic.h"
#include "shell/TextRoutines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double medianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Texts a receptionist types: a piece of a stored name, or of its initials.
QStringList typedTexts(Database &db, int length, int count, unsigned seed)
{
    QStringList names, initials;
    QSqlQuery q = db.query(QStringLiteral("SELECT hz_Name, hz_SP FROM Oral_Patient WHERE ID % 97 = 0"));
    while (q.next()) {
        names << q.value(0).toString();
        initials << q.value(1).toString();
    }
    QStringList out;
    unsigned s = seed;
    for (int i = 0; out.size() < count && i < count * 50; ++i) {
        s = s * 1103515245u + 12345u;
        const bool useName = (s >> 8) & 1;
        const QString &src = (useName ? names : initials).at((s >> 9) % unsigned(names.size()));
        if (src.size() < length) {
            // Longer than any name: letters typed in the initials box, which scan all rows too.
            QString t;
            for (int k = 0; k < length; ++k)
                t += QChar(u'A' + int((s >> (k + 4)) % 26u));
            out << t;
            continue;
        }
        out << src.mid(int((s >> 3) % unsigned(src.size() - length + 1)), length);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10000, 100000, 1000000};

    std::printf("%-9s %-6s %12s %8s\n", "patients", "chars", "median ms", "rows");
    for (int n : sizes) {
        QTemporaryDir dir;
        Database db;
        DatabaseOptions o;
        o.sqlitePath = dir.filePath(QStringLiteral("bench.db"));
        QString error;
        if (!db.open(o, &error) || !Schema::ensure(db, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        QElapsedTimer gen;
        gen.start();
        DemoClinic::Options opt;
        opt.patients = n;
        opt.activity = false;
        DemoClinic::generate(db, opt);
        std::fprintf(stderr, "generated %d patients in %.1f s\n", n, gen.elapsed() / 1000.0);

        const Dialect &d = db.dialect();
        const QString sql = QStringLiteral("SELECT ID, hz_blh, hz_Name, hz_SP, hz_Tel, hz_Moblie FROM Oral_Patient WHERE ")
            + d.like(QStringLiteral("hz_SP"), QStringLiteral(":t")) + QStringLiteral(" OR ")
            + d.like(QStringLiteral("hz_Name"), QStringLiteral(":t")) + QStringLiteral(" ORDER BY ID");
        for (int len = 1; len <= 6; ++len) {
            const QStringList texts = typedTexts(db, len, 25, 7u * len + 1);
            std::vector<double> times;
            qint64 rows = 0;
            for (const QString &t : texts) {
                QElapsedTimer timer;
                timer.start();
                QSqlQuery q = db.query(sql, QVariantMap{{QStringLiteral(":t"), Dialect::containsPattern(t)}});
                while (q.next())
                    ++rows;
                times.push_back(timer.nsecsElapsed() / 1e6);
            }
            std::printf("%-9d %-6d %12.2f %8lld\n", n, len, medianMs(times), texts.isEmpty() ? 0LL : rows / texts.size());
        }
    }
    return 0;
}
