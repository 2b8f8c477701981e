// Patient search per keystroke: the in-memory index against the plain LIKE scan,
// over generated clinics. Texts are pieces of stored names, pinyin initials and
// mobile numbers of 1 to 6 characters, as a receptionist types them.
//   bench_patient_search [sizes...]      default: 10000 100000 200000 1000000
// CLINIC_BENCH_DIR=dir uses the clinic kept by bench_patient_list in dir/<size>
// (SQLite) when it holds that many patients, rather than generating one.
#include "BenchSupport.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Schema.h"
#include "patients/PatientSearchIndex.h"
#include "app/DemoClinic.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using F = PatientSearchIndex;

// One search as typed: the text so far and the fields it is looked up in. The index and the scan
// are both given the same pair.
struct Probe {
    QString text;
    F::Fields fields;
};

// Draws count texts of exactly length characters from the stored values. The generator is seeded
// by the caller, so the same store and seed give the same probes again. Every list in values must
// hold at least one entry, because its size is used as a divisor.
std::vector<Probe> probes(Database &db, int length, int count, unsigned seed)
{
    QStringList values[3];
    // Takes about one patient in a hundred, spread over the whole table: IDs 1 to 10000 give 103
    // rows.
    QSqlQuery q = db.query(QStringLiteral("SELECT hz_Name, hz_SP, hz_Moblie FROM Oral_Patient WHERE ID % 97 = 0"));
    while (q.next())
        for (int k = 0; k < 3; ++k)
            values[k] << q.value(k).toString();
    std::vector<Probe> out;
    unsigned s = seed;
    while (int(out.size()) < count) {
        // Unsigned arithmetic wraps around by definition, so the sequence is well defined and
        // repeatable. The low bits of such a generator repeat in short cycles, hence the shifts
        // where s is used below.
        s = s * 1103515245u + 12345u;
        const int kind = int((s >> 8) % 3u);
        const QString &src = values[kind].at((s >> 10) % unsigned(values[kind].size()));
        // A piece of a mobile number is looked up in both phone fields, and a piece of a name or
        // of initials in both of those, since the search box does not say which was meant.
        const F::Fields fields = kind == 2 ? (F::Tel | F::Mobile) : (F::Name | F::Initials);
        if (src.size() < length) {
            // Longer than any name: letters typed in the search box, matching nothing.
            QString t;
            // Each letter reads the generator one bit further up, so a single step of s serves the
            // whole text.
            for (int k = 0; k < length; ++k)
                t += QChar(u'a' + int((s >> (k + 4)) % 26u));
            out.push_back({t, fields});
            continue;
        }
        // The start runs from 0 to size minus length: an 11-digit number and 4 characters leave 8
        // places, 0 to 7. The + 1 also keeps the divisor above zero when the whole value is taken.
        out.push_back({src.mid(int((s >> 3) % unsigned(src.size() - length + 1)), length), fields});
    }
    return out;
}

// Builds the scan that has to find the same patients as the index for these fields. Both
// conditions name the same :t, so one bound pattern serves the two columns.
QString scanSql(const Dialect &d, F::Fields fields)
{
    if (fields & F::Tel)
        return QStringLiteral("SELECT ID FROM Oral_Patient WHERE ") + d.like(QStringLiteral("hz_Tel"), QStringLiteral(":t"))
            + QStringLiteral(" OR ") + d.like(QStringLiteral("hz_Moblie"), QStringLiteral(":t")) + QStringLiteral(" ORDER BY ID");
    return QStringLiteral("SELECT ID FROM Oral_Patient WHERE ") + d.like(QStringLiteral("hz_SP"), QStringLiteral(":t"))
        + QStringLiteral(" OR ") + d.like(QStringLiteral("hz_Name"), QStringLiteral(":t")) + QStringLiteral(" ORDER BY ID");
}

} // namespace

int main(int argc, char **argv)
{
    SetUpBenchProcess();
    QCoreApplication app(argc, argv);
    const QList<int> sizes = SizesFromArgs(argc, argv, {10000, 100000, 200000, 1000000});

    std::printf("%-9s %-6s %12s %12s %9s\n", "patients", "chars", "index ms", "LIKE ms", "rows");
    for (int n : sizes) {
        QTemporaryDir dir;
        Database db;
        const QString kept = qEnvironmentVariable("CLINIC_BENCH_DIR") + QStringLiteral("/%1/basedata/zrdata.db").arg(n);
        DatabaseOptions keptOptions;
        keptOptions.sqlitePath = kept;
        QString error;
        // The order matters: the file must exist before it is opened, as SQLite normally creates a
        // missing one, and the count can only be asked of an open store.
        const bool reuse = qEnvironmentVariableIsSet("CLINIC_BENCH_DIR") && QFileInfo::exists(kept)
            && db.open(keptOptions, &error)
            && db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Patient")).toInt() == n;
        if (!reuse) {
            db.close();
            if (!OpenBenchStore(db, dir))
                return 1;
            DemoClinic::Options opt;
            opt.patients = n;
            opt.activity = false;
            DemoClinic::generate(db, opt);
        }

        PatientSearchIndex index(db);
        // Read before the load, so that the difference printed afterwards is the growth during the
        // load.
        const double rssBefore = ResidentMb();
        QElapsedTimer load;
        load.start();
        index.reload();
        std::fprintf(stderr, "%d patients: index built in %.0f ms, %.1f MB, resident +%.1f MB\n", n,
                     load.nsecsElapsed() / 1e6, index.memoryUsage() / 1048576.0, ResidentMb() - rssBefore);
        std::fprintf(stderr, "%s", qPrintable(index.memoryReport()));

        auto measure = [&](const char *label) {
            for (int len = 1; len <= 6; ++len) {
                std::vector<double> fast, plain;
                qint64 rows = 0;
                // The seed depends on the length alone, so the second call of measure repeats the
                // texts of the first and the two sets of times can be compared.
                const auto ps = probes(db, len, 31, 7u * len + 1);
                for (const Probe &p : ps) {
                    QElapsedTimer t;
                    t.start();
                    const auto ids = index.search(p.text, p.fields);
                    fast.push_back(t.nsecsElapsed() / 1e6);
                    // The scan's time takes in building the statement and stepping through all its
                    // rows, as the index also returns its complete result.
                    t.restart();
                    QSqlQuery q = db.query(scanSql(db.dialect(), p.fields),
                                           QVariantMap{{QStringLiteral(":t"), Dialect::containsPattern(p.text)}});
                    qint64 found = 0;
                    while (q.next())
                        ++found;
                    plain.push_back(t.nsecsElapsed() / 1e6);
                    // The two ways are compared by the number of patients found. A difference is
                    // reported on stderr and the run goes on.
                    if (found != qint64(ids.size()))
                        std::fprintf(stderr, "MISMATCH for '%s': index %zu, scan %lld\n", qPrintable(p.text), ids.size(), found);
                    rows += found;
                }
                std::printf("%-9d %-6d %12.3f %12.2f %9lld %s\n", n, len, Median(fast), Median(plain),
                            rows / qint64(ps.size()), label);
            }
        };
        measure("");
        // A kept clinic is left out because the update below would write to it.
        if (!reuse) {
            // Patients changed after the load are checked one by one at each search
            // until there are enough to build the index again: as many as it keeps so.
            const int changed = std::clamp(n / 64, 256, 4096);
            // Setting the name to itself is still an update of the row but leaves the expected
            // results as they were. The clamp gives 256 rows for 10000 patients, 1562 for 100000
            // and 4096 for a million.
            db.exec(QStringLiteral("UPDATE Oral_Patient SET hz_Name = hz_Name WHERE ID IN "
                                   "(SELECT ID FROM Oral_Patient ORDER BY ID LIMIT ?)"),
                    {changed});
            // Changes are dealt with at a search, so one is made before the report is read and
            // before the timing starts.
            index.search(QStringLiteral("x"), F::Name);
            std::fprintf(stderr, "%s", qPrintable(index.memoryReport().section(u'\n', 0, 0) + u'\n'));
            measure("(changed kept aside)");
        }
    }
    return 0;
}
