/*
 * Checks that narrowing the patient list in memory gives the same patients as asking the database,
 * and that the narrowed rows can still be edited, deleted, added to and read again. In each test a
 * PatientListRows is attached to a RecordSet before the statement is set and opened; searches then
 * go through the former and the results are read from the latter. shownIds() collects what the
 * list shows and scan() gets the reference answer with a LIKE query. Two row numberings matter
 * throughout: that of the shown rows and that of the loaded ones, hidden rows included.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/Builders.h"

#include "framework/RecordSet.h"
#include "patients/PatientListRows.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>
#include <set>

// The patient list's rows: read once, narrowed in memory by the search index.
class PatientListRowsTest : public QObject {
    Q_OBJECT

    using F = PatientSearchIndex;

    // Collects the keys of the shown rows only. A set ignores order and repeats, so the order is
    // checked separately where it matters.
    static std::set<qint64> shownIds(const RecordSet &rs)
    {
        std::set<qint64> out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out.insert(rs.value(r, QStringLiteral("ID")).toLongLong());
        return out;
    }

    // The reference answer: a LIKE condition for each chosen column, joined with OR. At least one
    // of the five fields must be given, or the WHERE would be left empty. A NULL column matches no
    // pattern, not even the one for an empty text.
    static std::set<qint64> scan(TestEnv &env, const QString &text, F::Fields fields)
    {
        const Dialect &d = env.db.dialect();
        QStringList conditions;
        QVariantList values;
        const std::pair<F::Field, const char *> columns[] = {
            {F::Name, "hz_Name"}, {F::Initials, "hz_SP"}, {F::Tel, "hz_Tel"}, {F::Mobile, "hz_Moblie"}, {F::RecordNo, "hz_blh"}};
        for (const auto &[flag, column] : columns)
            if (fields & flag) {
                // Each condition has one placeholder and one value is added with it, so the two
                // lists stay in step.
                conditions << d.like(QString::fromLatin1(column), QStringLiteral("?"));
                values << Dialect::containsPattern(text);
            }
        std::set<qint64> out;
        QSqlQuery q = env.db.query(QStringLiteral("SELECT ID FROM Oral_Patient WHERE ") + conditions.join(QStringLiteral(" OR ")),
                                   values);
        while (q.next())
            out.insert(q.value(0).toLongLong());
        return out;
    }

private slots:
    // Qt Test pairs this with the function of the same name without _data and runs that once for
    // each row.
    void searchShowsExactlyThePlainScansRows_data()
    {
        QTest::addColumn<bool>("farApart");
        QTest::newRow("keys one after another") << false;
        QTest::newRow("keys far apart") << true;
    }
    void searchShowsExactlyThePlainScansRows()
    {
        QFETCH(bool, farApart);
        TestEnv env;
        // A fixed seed gives the same patients and the same searches on each run, so a failure can
        // be repeated.
        QRandomGenerator rng(20240305);
        const QString surnames = QStringLiteral("张王李赵刘陈杨黄周吴");
        const QString given = QStringLiteral("伟芳娜敏静强磊军洋勇艳杰娟涛明超秀英华");
        QStringList names;
        {
            Database::Transaction tx(env.db);
            for (int i = 0; i < 400; ++i) {
                QString name = QString(surnames.at(rng.bounded(surnames.size()))) + given.at(rng.bounded(given.size()));
                if (rng.bounded(3) == 0)
                    name += given.at(rng.bounded(given.size()));
                // This applies to 11 of the 400 names, i = 0, 37 and so on up to 370.
                if (i % 37 == 0)
                    name += QStringLiteral("'Li_%"); // quotes and LIKE wildcards are only characters
                // The upper bound is excluded, so the month runs from 1 to 12. The last part, i +
                // 1, makes each number different.
                QVariantMap row{{QStringLiteral("hz_Name"), name},
                                {QStringLiteral("hz_blh"), QStringLiteral("2024%1_%2").arg(rng.bounded(1, 13)).arg(i + 1)}};
                // Every fifth patient is given no code. The others alternate between capitals and
                // small letters, such as ZW1 for i = 1 and lq1 for i = 8, so that ignoring case is
                // tested too.
                if (i % 5)
                    row.insert(QStringLiteral("hz_SP"), QString((i % 2 ? QStringLiteral("ZW") : QStringLiteral("lq")) + QString::number(i % 7)));
                if (i % 4 == 0)
                    row.insert(QStringLiteral("hz_Tel"), QStringLiteral("0371-%1").arg(rng.bounded(1000000, 9999999)));
                if (i % 3)
                    row.insert(QStringLiteral("hz_Moblie"), QStringLiteral("13%1").arg(rng.bounded(100000000, 999999999)));
                addPatient(env.db, name, row);
                names << name;
            }
            if (farApart) {
                // The key is set by hand to leave a gap of millions after the ordinary ones, so an
                // index that counts on keys lying close together would show itself here.
                env.db.exec(QStringLiteral("INSERT INTO Oral_Patient (ID, hz_Name, hz_SP) VALUES (?, ?, ?)"),
                            {5000000, QStringLiteral("张伟"), QStringLiteral("ZW")});
                names << QStringLiteral("张伟");
            }
            tx.commit();
        }
        RecordSet rs(env.context());
        PatientListRows rows(env.context(), &rs);
        rs.setSql(PatientListRows::allPatientsSql());
        rs.open();
        QCOMPARE(rs.rowCount(), int(names.size()));

        // The choices take turns with the probe number. Slices of real names come up when it
        // divides by 3, so they meet the first choice and the fourth, telephone and mobile.
        const F::Fields choices[] = {F::Name | F::Initials, F::Name, F::Initials, F::Tel | F::Mobile, F::Mobile, F::RecordNo};
        const QString letters = QStringLiteral("zwlqZWLQ0123456789-_'%") + given + surnames;
        for (int probe = 0; probe < 300; ++probe) {
            QString text;
            if (probe % 3 == 0) {
                const QString &src = names.at(rng.bounded(names.size()));
                const int from = rng.bounded(src.size());
                // A slice of 1 up to all remaining characters. With a name of 3 and a start at 2,
                // bounded(1) gives 0 and the length is 1, so it cannot run past the end.
                text = src.mid(from, 1 + rng.bounded(src.size() - from));
            } else {
                // The start value is 0 to 3 and the loop includes 0, so the text has 1 to 4
                // characters. An empty text comes only from probe 7, which searches the name.
                for (int k = rng.bounded(0, 4); k >= 0; --k)
                    text += letters.at(rng.bounded(letters.size()));
            }
            if (probe == 7)
                text.clear(); // every patient who has a value there
            const F::Fields fields = choices[probe % std::size(choices)];
            rows.search(text, fields);
            // A search counts as in force even when its text is empty; only the rows tell it from
            // the full list.
            QVERIFY(rows.isSearching());
            // The strictly rising keys checked next also rule out a patient shown twice, which the
            // set comparison would not notice.
            QCOMPARE(shownIds(rs), scan(env, text, fields));
            // Shown in the list's own order.
            for (int r = 1; r < rs.rowCount(); ++r)
                QVERIFY(rs.value(r - 1, QStringLiteral("ID")).toLongLong() < rs.value(r, QStringLiteral("ID")).toLongLong());
        }
        rows.showAll();
        QCOMPARE(rs.rowCount(), int(names.size()));
        QVERIFY(!rs.isFiltered());
    }

    void filteredRowsCanBeChangedAndDeleted()
    {
        TestEnv env;
        const qint64 a = addPatient(env.db, QStringLiteral("张伟"), {{QStringLiteral("hz_SP"), QStringLiteral("ZW")}});
        const qint64 b = addPatient(env.db, QStringLiteral("王芳"), {{QStringLiteral("hz_SP"), QStringLiteral("WF")}});
        const qint64 c = addPatient(env.db, QStringLiteral("李志伟"), {{QStringLiteral("hz_SP"), QStringLiteral("LZW")}});
        RecordSet rs(env.context());
        // This test writes through the record set, so the table is named; the others only read.
        rs.setTable(QStringLiteral("Oral_Patient"));
        PatientListRows rows(env.context(), &rs);
        rs.setSql(PatientListRows::allPatientsSql());
        rs.open();

        // Small letters find the capitals, and the match may be anywhere: ZW, and LZW from its
        // second letter. The patient in between is hidden but stays loaded.
        rows.search(QStringLiteral("zw"), F::Name | F::Initials);
        QCOMPARE(shownIds(rs), (std::set<qint64>{a, c}));
        QCOMPARE(rs.loadedRowCount(), 3);
        QCOMPARE(rs.currentId(), a);
        // Positions found are counted among the shown rows: the third patient is at 1.
        // loadedValue() counts the hidden ones as well, so its 1 is the patient left out.
        QCOMPARE(rs.find(QStringLiteral("hz_Name"), QStringLiteral("李志伟")), 1);
        QVERIFY(rs.loadedValue(1, rs.fieldIndex(QStringLiteral("hz_Name"))) == QStringLiteral("王芳"));

        // A shown row is edited and saved where it is.
        QVERIFY(rs.setCurrentRow(1));
        QVERIFY(rs.edit());
        QVERIFY(!rs.setRowFilter({0})); // not while editing
        QVERIFY(rs.setValue(QStringLiteral("hz_Tel"), QStringLiteral("12345")));
        QVERIFY(rs.post());
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT hz_Tel FROM Oral_Patient WHERE ID=?"), {c}).toString(),
                 QStringLiteral("12345"));
        // Cancelling goes back to the value last posted, 12345, and not to the one first read.
        rs.edit();
        rs.setValue(QStringLiteral("hz_Tel"), QStringLiteral("999"));
        rs.cancel();
        QCOMPARE(rs.value(QStringLiteral("hz_Tel")).toString(), QStringLiteral("12345"));

        // Deleting a shown row keeps the others in place.
        QVERIFY(rs.setCurrentRow(0));
        QVERIFY(rs.deleteCurrent());
        QCOMPARE(shownIds(rs), std::set<qint64>{c});
        QCOMPARE(rs.loadedRowCount(), 2);
        // With the filter gone, the change made to the narrowed row is still there: both views
        // share the same loaded rows.
        rows.showAll();
        QCOMPARE(shownIds(rs), (std::set<qint64>{b, c}));
        QCOMPARE(rs.value(1, QStringLiteral("hz_Tel")).toString(), QStringLiteral("12345"));

        // A row added while narrowed is shown and kept.
        rows.search(QStringLiteral("w"), F::Initials);
        QCOMPARE(rs.rowCount(), 2);
        // The new patient is given no initials and would not match the search, yet the row stays
        // visible until the rows are read again.
        QVERIFY(rs.append());
        rs.setValue(QStringLiteral("hz_Name"), QStringLiteral("赵敏"));
        QVERIFY(rs.post());
        QCOMPARE(rs.rowCount(), 3);
        QCOMPARE(rs.loadedRowCount(), 3);
        QCOMPARE(rs.value(2, QStringLiteral("hz_Name")).toString(), QStringLiteral("赵敏"));
        // The search sees the new patient once the rows are read again.
        rows.reload();
        QVERIFY(rows.isSearching());
        QCOMPARE(rs.rowCount(), 2);
        rows.search(QStringLiteral("赵"), F::Name);
        QCOMPARE(rs.value(0, QStringLiteral("hz_Name")).toString(), QStringLiteral("赵敏"));
    }

    void searchReadsEveryPatientAfterAnotherStatement()
    {
        TestEnv env;
        addPatient(env.db, QStringLiteral("张伟"), {{QStringLiteral("hz_firstDate"), QDate(2024, 1, 1)}});
        addPatient(env.db, QStringLiteral("张芳"), {{QStringLiteral("hz_firstDate"), QDate(2024, 3, 1)}});
        RecordSet rs(env.context());
        PatientListRows rows(env.context(), &rs);
        // The first statement loads just one of the two patients. A search over these rows alone
        // would miss the other, so search() has to read the whole list first.
        rs.setSql(PatientListRows::kColumns + QStringLiteral(" WHERE hz_firstDate >= ?") + PatientListRows::kOrder,
                  {QDate(2024, 2, 1)});
        rs.open();
        QCOMPARE(rs.rowCount(), 1);
        QVERIFY(!rows.holdsAllPatients());
        rows.search(QStringLiteral("张"), F::Name);
        QVERIFY(rows.holdsAllPatients());
        QCOMPARE(rs.rowCount(), 2);
        // Reading the rows another way ends the search.
        rs.open();
        QVERIFY(!rows.isSearching());
    }

    // A search typed while a big list still arrives shows the patients it finds
    // as their rows come in, and every later search finds the rows read last.
    void searchWhileRowsArrive()
    {
        TestEnv env;
        {
            Database::Transaction tx(env.db);
            // Every seventh name starts with 李, from i = 0 to 5999, which makes 857 + 1 = 858
            // patients, the count expected below.
            for (int i = 0; i < 6000; ++i)
                addPatient(env.db, (i % 7 ? QStringLiteral("王%1") : QStringLiteral("李%1")).arg(i),
                           {{QStringLiteral("hz_SP"), i % 7 ? QStringLiteral("W") : QStringLiteral("L")}});
            tx.commit();
        }
        RecordSet rs(env.context());
        PatientListRows rows(env.context(), &rs);
        rs.setSql(PatientListRows::allPatientsSql());
        // Set before open(), so that the search that follows is given while rows may still be on
        // their way.
        rs.setReadInBackground(true);
        rs.open();
        rows.search(QStringLiteral("李"), F::Name);
        // Handles events until the reading has ended, which the rows need in order to arrive; a
        // plain wait would block them.
        QTRY_VERIFY(!rs.isReading());
        QCOMPARE(shownIds(rs), scan(env, QStringLiteral("李"), F::Name));
        QCOMPARE(rs.rowCount(), 858);
        // A name that occurs once, the very first patient, and digits spread over many names:
        // together they show that early and late rows are both in the index.
        for (const char *text : {"王5998", "李0", "99"}) {
            rows.search(QString::fromUtf8(text), F::Name);
            QCOMPARE(shownIds(rs), scan(env, QString::fromUtf8(text), F::Name));
        }
        // The same without a search in force while the rows come.
        rs.open();
        QTRY_VERIFY(!rs.isReading());
        rows.search(QStringLiteral("王5998"), F::Name);
        QCOMPARE(rs.rowCount(), 1);
    }

    void notesAreShownAsPlainText()
    {
        TestEnv env;
        const QString html = QStringLiteral("<html><body><p>左上6 <b>龋齿</b></p><p>叩痛(+)</p></body></html>");
        // The notes are stored as UTF-8 bytes, one with markup and one without. The second patient
        // has none at all.
        addPatient(env.db, QStringLiteral("张伟"), {{QStringLiteral("hz_Oral_Inspection"), html.toUtf8()},
                                                  {QStringLiteral("hz_Oral_Treatment"), QStringLiteral("根管预备").toUtf8()}});
        addPatient(env.db, QStringLiteral("王芳"));
        RecordSet rs(env.context());
        PatientListRows rows(env.context(), &rs);
        rs.setSql(PatientListRows::allPatientsSql());
        rs.open();
        // The tags disappear and the break between the two paragraphs becomes a space, so the note
        // fits on one line. Text without markup comes through unchanged, and a missing note stays
        // NULL.
        QCOMPARE(rs.value(0, PatientListRows::kInspection).toString(), QStringLiteral("左上6 龋齿 叩痛(+)"));
        QCOMPARE(rs.value(0, PatientListRows::kTreatment).toString(), QStringLiteral("根管预备"));
        QVERIFY(rs.value(1, PatientListRows::kInspection).isNull());
        // The notes are not part of what was read for the list.
        QVERIFY(!rs.sql().contains(PatientListRows::kInspection, Qt::CaseInsensitive));
        // The record set has a labelled field for the note although the statement does not select
        // it, so the list can show the column without reading every note first.
        QCOMPARE(rs.field(rs.fieldIndex(PatientListRows::kInspection)).label, QStringLiteral("口腔检查"));
    }
};

CLINIC_TEST(PatientListRowsTest)
#include "PatientListRowsTest.moc"
