/*
 * Holds PatientSearchIndex to one rule: whatever its state, a search returns the same patient IDs
 * in the same order as a plain LIKE scan of Oral_Patient. The scan helper is that reference, and
 * the tests compare against it with random texts, during and after a background build, and through
 * rounds of updates, deletes and inserts. The last test uses small hand-made cases with known
 * answers instead. The rows are written through the database and never passed to the index, which
 * has to notice the changes by itself.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"
#include "support/Builders.h"

#include "data/Dialect.h"
#include "patients/PatientSearchIndex.h"
#include "app/DemoClinic.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

namespace {

using F = PatientSearchIndex;

// The plain scan the index must agree with.
std::vector<qint64> scan(Database &db, const QString &text, F::Fields fields)
{
    // The fields must name at least one column, because without a condition the statement would
    // end in an empty WHERE.
    QStringList conds;
    const char *cols[] = {"hz_Name", "hz_SP", "hz_Tel", "hz_Moblie", "hz_blh"};
    // Bit k of the fields selects cols[k], so this array has to keep the order of the flag values.
    // With bits 2 and 3 set, the scan looks in hz_Tel or hz_Moblie.
    for (int k = 0; k < 5; ++k)
        if (fields & F::Field(1 << k))
            conds << db.dialect().like(QString::fromLatin1(cols[k]), QStringLiteral(":t"));
    // One bound value serves every condition through the repeated :t. The order by ID is needed
    // because the results are compared as vectors, element by element, so the index must answer in
    // ascending ID too.
    QSqlQuery q = db.query(QStringLiteral("SELECT ID FROM Oral_Patient WHERE ") + conds.join(QStringLiteral(" OR "))
                               + QStringLiteral(" ORDER BY ID"),
                           QVariantMap{{QStringLiteral(":t"), Dialect::containsPattern(text)}});
    std::vector<qint64> ids;
    while (q.next())
        ids.push_back(q.value(0).toLongLong());
    return ids;
}

// A patient with every column the index searches given (null where QVariant()).
qint64 addSearchable(Database &db, const QString &name, const QVariant &sp, const QVariant &tel, const QVariant &mobile,
                     const QVariant &blh)
{
    // A null QVariant and an empty string are different cases here: an empty search text matches a
    // stored empty string but not NULL.
    return addPatient(db, name, {{QStringLiteral("hz_SP"), sp},
                                 {QStringLiteral("hz_Tel"), tel},
                                 {QStringLiteral("hz_Moblie"), mobile},
                                 {QStringLiteral("hz_blh"), blh}});
}

// Patients as the demo clinic makes them, without their visits and bills.
void demoPatients(Database &db, int count)
{
    DemoClinic::Options o;
    o.patients = count;
    o.activity = false;
    DemoClinic::generate(db, o);
}

} // namespace

class PatientSearchIndexTest : public QObject {
    Q_OBJECT
private slots:
    void agreesWithThePlainScanOnRandomTexts()
    {
        TestEnv env;
        demoPatients(env.db, 3000);
        // Awkward values the generator does not make.
        addSearchable(env.db, QStringLiteral("O'Brien"), QStringLiteral("ob"), QVariant(), QStringLiteral("100%"), QStringLiteral("a_b"));
        // The name mixes Chinese and ASCII, and the phone is an empty string while the mobile is
        // NULL, so both kinds of missing value are present.
        addSearchable(env.db, QStringLiteral("王A1"), QStringLiteral("WA1"), QString(), QVariant(), QVariant());
        PatientSearchIndex index(env.db);

        QStringList names;
        QSqlQuery q = env.db.query(QStringLiteral("SELECT hz_Name, hz_SP, hz_Moblie, hz_blh FROM Oral_Patient"));
        while (q.next())
            for (int k = 0; k < 4; ++k)
                names << q.value(k).toString();
        // A fixed seed repeats the same sequence of texts on each run, so a mismatch can be
        // reproduced.
        QRandomGenerator rng(42);
        const F::Fields sets[] = {F::Name | F::Initials, F::Initials, F::Name, F::Tel | F::Mobile, F::Mobile, F::RecordNo};
        for (int i = 0; i < 400; ++i) {
            QString text;
            // About one text in five is put together from awkward characters, LIKE wildcards and a
            // quote among them, and often matches nobody. The others are pieces of stored values
            // and so usually have hits. A NULL column reads as an empty string, in which case the
            // text stays empty and the empty search is tried.
            const QString &src = names.at(rng.bounded(int(names.size())));
            const int len = 1 + rng.bounded(6);
            if (rng.bounded(5) == 0) {
                for (int k = 0; k < len; ++k)
                    text += QStringLiteral("zqZQ0138王李%_'ab").at(rng.bounded(15));
            } else if (!src.isEmpty()) {
                const int from = rng.bounded(int(src.size()));
                // mid() stops at the end of the value, so a late start gives a shorter piece:
                // "O'Brien" from 5 with length 6 gives "en".
                text = src.mid(from, len);
                if (rng.bounded(2))
                    text = text.toLower();
            }
            const F::Fields fields = sets[i % 6];
            QCOMPARE(index.search(text, fields), scan(env.db, text, fields));
            // What answers while the index is still being built.
            if (i % 8 == 0)
                QCOMPARE(F::searchStore(env.db, text, fields), index.search(text, fields));
        }
        QCOMPARE(index.search(QString(), F::Tel), scan(env.db, QString(), F::Tel)); // NULL never matches
        // The percent sign and the underscore must count as plain characters. Taken as a wildcard,
        // the percent sign would let this text match any mobile containing 100.
        QCOMPARE(index.search(QStringLiteral("100%"), F::Mobile).size(), size_t(1));
        QCOMPARE(index.search(QStringLiteral("a_b"), F::RecordNo).size(), size_t(1));
    }

    // Built on a worker with its own connection; whatever is asked meanwhile is
    // answered (from the store), and what changed during the build is caught up with.
    void buildsOnAWorker()
    {
        TestEnv env;
        demoPatients(env.db, 2000);
        PatientSearchIndex index(env.db);
        index.buildInBackground();
        // Added after the build was started, so the worker may or may not have read this row; the
        // searches must find it either way.
        const qint64 added = addSearchable(env.db, QStringLiteral("欧阳锋"), QStringLiteral("OYF"), QVariant(), QStringLiteral("139%_1"), QVariant());
        struct Case {
            QString text;
            F::Fields fields;
        } const cases[] = {
            {QStringLiteral("欧阳"), F::Name}, {QStringLiteral("oy"), F::Name | F::Initials}, {QStringLiteral("%_"), F::Tel | F::Mobile},
            {QStringLiteral("王"), F::Name},   {QStringLiteral("3"), F::Mobile},               {QString(), F::RecordNo},
        };
        // How far the build has come at this point is not fixed, so these answers must hold both
        // before and after the index takes over. The same cases are asked again once it is ready.
        for (const Case &c : cases)
            QCOMPARE(index.search(c.text, c.fields), scan(env.db, c.text, c.fields));
        index.waitUntilReady();
        QVERIFY(index.isReady());
        for (const Case &c : cases)
            QCOMPARE(index.search(c.text, c.fields), scan(env.db, c.text, c.fields));
        QCOMPARE(index.search(QStringLiteral("OYF"), F::Initials), std::vector<qint64>{added});
        QCOMPARE(index.patientCount(), int(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Patient")).toLongLong()));
        index.buildInBackground(); // ready: nothing more to do
        QVERIFY(index.isReady());
    }

    // Changes after the load are kept aside and folded into the laid-out part
    // once there are enough of them; the answers are the plain scan's all along:
    // values moving between ASCII, other Latin-1 and Chinese, to and from NULL,
    // pieces turning common or rare, patients deleted and their IDs used again
    // below the newest.
    void agreesWithThePlainScanWhileChangesAreFoldedIn()
    {
        TestEnv env;
        demoPatients(env.db, 600);
        PatientSearchIndex index(env.db);
        index.reload();
        const char *cols[] = {"hz_Name", "hz_SP", "hz_Tel", "hz_Moblie", "hz_blh"};
        // All five columns draw from this one pool, so a phone number can land in a name and a
        // name in a phone column. NULL and the empty string are both in it.
        const QVariant pool[] = {QVariant(), QString(), QStringLiteral("13800138000"), QStringLiteral("138"),
                                 QStringLiteral("电话无"), QStringLiteral("王小明"), QStringLiteral("Zé"),
                                 QStringLiteral("ZZ9"), QStringLiteral("0001"), QStringLiteral("a%b")};
        // Chosen to hit the pool values whole, at the start, inside and at the end: "0013" lies
        // inside 13800138000, and "无" ends "电话无". "zé" and "zz9" differ from the stored values in
        // case, and "%" must find "a%b" as a plain character.
        const QString probes[] = {QString(), QStringLiteral("1"), QStringLiteral("38"), QStringLiteral("138"),
                                  QStringLiteral("0013"), QStringLiteral("13800138000"), QStringLiteral("王"),
                                  QStringLiteral("小明"), QStringLiteral("王小明"), QStringLiteral("无"), QStringLiteral("é"),
                                  QStringLiteral("zé"), QStringLiteral("z"), QStringLiteral("zz9"), QStringLiteral("%"),
                                  QStringLiteral("00"), QStringLiteral("0001")};
        const F::Fields sets[] = {F::Name, F::Initials, F::Tel, F::Mobile, F::RecordNo, F::Tel | F::Mobile | F::RecordNo,
                                  F::Name | F::Initials | F::Tel | F::Mobile | F::RecordNo};
        // live mirrors the IDs in the table and is what updates and deletes pick from; deleted
        // holds the IDs free to be used again. Each change below has to update them together with
        // the database.
        std::vector<qint64> live, deleted;
        QSqlQuery q = env.db.query(QStringLiteral("SELECT ID FROM Oral_Patient"));
        while (q.next())
            live.push_back(q.value(0).toLongLong());
        QRandomGenerator rng(7);
        auto randomValues = [&] {
            QVariantMap row;
            for (const char *c : cols)
                row.insert(QString::fromLatin1(c), pool[rng.bounded(int(std::size(pool)))]);
            return row;
        };
        // The third round alone changes more than are kept aside: folded in at once.
        // The next two together are enough to have the index built again on a worker.
        const int rounds[] = {60, 60, 1200, 200, 200, 60};
        // The index is not searched within a round, so all of a round's changes are pending when
        // the first probe runs. Each round then compares 17 texts over 7 field sets, 119 searches.
        for (int round = 0; round < int(std::size(rounds)); ++round) {
            const int changes = rounds[round];
            for (int i = 0; i < changes; ++i) {
                // Of ten values, 0 to 5 update, 6 and 7 delete, 8 inserts and 9 reuses a deleted
                // ID, or inserts if there is none. Deletes and additions are equally likely, which
                // keeps live near its starting size and away from empty.
                const int op = rng.bounded(10);
                if (op < 6) {
                    const qint64 id = live.at(rng.bounded(int(live.size())));
                    const QString col = QString::fromLatin1(cols[rng.bounded(5)]);
                    // The column name is put into the text because a placeholder cannot stand for
                    // an identifier; it comes from cols. The value and the ID are bound.
                    env.db.exec(QStringLiteral("UPDATE Oral_Patient SET %1 = ? WHERE ID = ?").arg(col),
                                {pool[rng.bounded(int(std::size(pool)))], id});
                } else if (op < 8) {
                    const int at = rng.bounded(int(live.size()));
                    env.db.exec(QStringLiteral("DELETE FROM Oral_Patient WHERE ID = ?"), {live.at(at)});
                    // The ID is copied before the erase, since afterwards position at belongs to
                    // another patient.
                    deleted.push_back(live.at(at));
                    live.erase(live.begin() + at);
                } else if (op < 9 || deleted.empty()) {
                    live.push_back(env.db.insertRow(QStringLiteral("Oral_Patient"), randomValues()));
                } else {
                    QVariantMap row = randomValues();
                    // The ID deleted last comes back with fresh random values, so anything the
                    // index still held for the former patient would show up as a wrong hit.
                    row.insert(QStringLiteral("ID"), deleted.back());
                    live.push_back(env.db.insertRow(QStringLiteral("Oral_Patient"), row));
                    deleted.pop_back();
                }
            }
            for (const QString &text : probes)
                for (const F::Fields fields : sets)
                    QCOMPARE(index.search(text, fields), scan(env.db, text, fields));
            QCOMPARE(index.patientCount(), int(live.size()));
            if (round == 4) { // the index built meanwhile taken over, then the changes after it
                index.waitUntilReady();
                for (const QString &text : probes)
                    QCOMPARE(index.search(text, F::Name | F::Initials | F::Tel | F::Mobile | F::RecordNo),
                             scan(env.db, text, F::Name | F::Initials | F::Tel | F::Mobile | F::RecordNo));
            }
        }
    }

    void followsChangesMadeElsewhere()
    {
        TestEnv env;
        PatientSearchIndex index(env.db);
        const qint64 a = addSearchable(env.db, QStringLiteral("张三"), QStringLiteral("ZS"), QVariant(), QStringLiteral("13800001111"), QVariant());
        // Stored as ZS and asked for as zs: the search ignores case.
        QCOMPARE(index.search(QStringLiteral("zs"), F::Initials), std::vector<qint64>{a});
        // Written by another workstation, straight into the database.
        const qint64 b = addSearchable(env.db, QStringLiteral("赵四"), QStringLiteral("ZS"), QVariant(), QVariant(), QVariant());
        // Both patients share the initials, and a comes first because its ID is lower.
        QCOMPARE(index.search(QStringLiteral("ZS"), F::Initials), (std::vector<qint64>{a, b}));
        env.db.exec(QStringLiteral("UPDATE Oral_Patient SET hz_Name=?, hz_SP=? WHERE ID=?"), {QStringLiteral("李四"), QStringLiteral("LS"), a});
        QCOMPARE(index.search(QStringLiteral("zs"), F::Initials), std::vector<qint64>{b});
        QCOMPARE(index.search(QStringLiteral("李"), F::Name), std::vector<qint64>{a});
        // The update above left the mobile alone, so its digits must still find the patient after
        // the name and initials have changed.
        QCOMPARE(index.search(QStringLiteral("0000"), F::Mobile), std::vector<qint64>{a});
        // A new number: the old one's digits no longer find him, the new one's do.
        env.db.exec(QStringLiteral("UPDATE Oral_Patient SET hz_Moblie=? WHERE ID=?"), {QStringLiteral("13912345678"), a});
        // Each of these is a piece of 13800001111 and none occurs in 13912345678, so a hit could
        // only come from the old number.
        for (const char *gone : {"800", "0000", "111"})
            QCOMPARE(index.search(QString::fromLatin1(gone), F::Mobile), std::vector<qint64>{});
        for (const char *now : {"139", "345", "2345", "13912345678"})
            QCOMPARE(index.search(QString::fromLatin1(now), F::Mobile), std::vector<qint64>{a});
        env.db.exec(QStringLiteral("DELETE FROM Oral_Patient WHERE ID=?"), {b});
        QCOMPARE(index.search(QStringLiteral("ZS"), F::Initials), std::vector<qint64>{});
        QCOMPARE(index.patientCount(), 1);
        // An aborted save leaves the index as the database is.
        {
            // The block ends without a commit, so the insert is undone when tx is destroyed.
            Database::Transaction tx(env.db);
            addSearchable(env.db, QStringLiteral("钱五"), QStringLiteral("QW"), QVariant(), QVariant(), QVariant());
        }
        QCOMPARE(index.search(QStringLiteral("QW"), F::Initials), std::vector<qint64>{});
    }
};

CLINIC_TEST(PatientSearchIndexTest)
#include "PatientSearchIndexTest.moc"
