#include "support/TestMain.h"

#include "framework/ColumnStore.h"

#include <QDateTime>
#include <QTest>

// The rows of a RecordSet, column by column: every value comes back as the
// QVariant put in, its type and nullness included, through appends of whole
// batches, replaced rows, edits and deleted rows.
class ColumnStoreTest : public QObject {
    Q_OBJECT

    static const std::vector<ColumnType> &types()
    {
        static const std::vector<ColumnType> t{ColumnType::Integer, ColumnType::Double, ColumnType::Bool,
                                               ColumnType::DateTime, ColumnType::Text, ColumnType::Blob};
        return t;
    }

    // Rows of values each column holds in its own form, and values it keeps aside.
    static QList<QVariantList> rows()
    {
        const QDateTime local(QDate(2024, 3, 5), QTime(10, 30, 15, 250));
        return {
            {qlonglong(42), 12.5, true, local, QStringLiteral("王小明 Wang"), QByteArray("\x00\x01", 2)},
            {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {qlonglong(-7), -0.0, false, QStringLiteral("2024-03-05 08:00:00"), QString(""), QByteArray()},
            // Not of the column's kind, or a null of a type: kept as they are.
            {QStringLiteral("x"), qlonglong(3), 1, local.toUTC(), QString(), QVariant(QMetaType::fromType<QString>())},
            {std::numeric_limits<qlonglong>::min(), 1e300, true, QDateTime(QDate(1900, 1, 1), QTime(0, 0)),
             QString(70000, QChar(u'齿')), QByteArray(300, 'p')},
        };
    }

    static void putAll(ColumnStore &s, const QList<QVariantList> &rs)
    {
        for (const QVariantList &r : rs)
            s.appendRow(r.constData());
    }

    static void compareRow(const ColumnStore &s, int row, const QVariantList &want)
    {
        for (int c = 0; c < int(want.size()); ++c) {
            const QVariant have = s.value(row, c);
            const QVariant &w = want.at(c);
            // A null text and an empty one compare equal as QVariants: told apart here.
            const bool same = have.metaType() == w.metaType() && have.isNull() == w.isNull() && have == w
                && (w.typeId() != QMetaType::QString || have.toString().isNull() == w.toString().isNull());
            if (!same)
                QFAIL(qPrintable(QStringLiteral("row %1 column %2: %3 against %4")
                                     .arg(row).arg(c).arg(have.toString(), w.toString())));
            // Text cells read without a copy give the same text; the rest are told to ask value().
            QStringView view;
            const bool viewed = s.textView(row, c, view);
            const bool heldText = types()[size_t(c)] == ColumnType::Text && w.typeId() == QMetaType::QString
                && !w.toString().isNull() && w.toString().size() < (1 << 24);
            if (viewed != heldText || (viewed && view != w.toString()))
                QFAIL(qPrintable(QStringLiteral("row %1 column %2: text read in place").arg(row).arg(c)));
        }
    }

    static void compareAll(const ColumnStore &s, const QList<QVariantList> &want)
    {
        QCOMPARE(s.rowCount(), int(want.size()));
        for (int r = 0; r < s.rowCount(); ++r) {
            compareRow(s, r, want.at(r));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Rows of the table above in turn, as many as asked for, with texts told
    // apart by their row (and the longest text shorter, for a table this long).
    static QList<QVariantList> manyRows(int count, int from)
    {
        const QList<QVariantList> rs = rows();
        QList<QVariantList> out;
        for (int i = from; i < from + count; ++i) {
            QVariantList r = rs.at(i % int(rs.size()));
            if (i % int(rs.size()) == 0)
                r[4] = QStringLiteral("第%1行").arg(i);
            else if (i % int(rs.size()) == 4)
                r[4] = QString(QString(300, QChar(u'齿')) + QString::number(i));
            out.append(r);
        }
        return out;
    }

private slots:
    void valuesComeBackAsTheyWentIn()
    {
        ColumnStore s;
        s.reset(types());
        const QList<QVariantList> rs = rows();
        putAll(s, rs);
        QCOMPARE(s.rowCount(), int(rs.size()));
        for (int r = 0; r < int(rs.size()); ++r)
            compareRow(s, r, rs.at(r));
        QVERIFY(s.isRawText(2, 3));
        QVERIFY(!s.isRawText(0, 3));
    }

    void batchesJoinWithTheirTextsAndSetAsideValues()
    {
        const QList<QVariantList> rs = rows();
        ColumnStore all, batch;
        all.reset(types());
        batch.reset(types());
        putAll(all, rs);
        putAll(batch, rs);
        all.appendRows(batch);
        QCOMPARE(batch.rowCount(), 0);
        QCOMPARE(all.rowCount(), 2 * int(rs.size()));
        for (int r = 0; r < all.rowCount(); ++r)
            compareRow(all, r, rs.at(r % int(rs.size())));
        // An empty store takes a batch whole, and the batch can be filled again.
        ColumnStore empty;
        empty.reset(types());
        putAll(batch, rs);
        empty.appendRows(batch);
        putAll(batch, rs);
        empty.appendRows(batch);
        for (int r = 0; r < empty.rowCount(); ++r)
            compareRow(empty, r, rs.at(r % int(rs.size())));
    }

    void editsReplacementsAndDeletesKeepTheOtherRows()
    {
        QList<QVariantList> rs = rows();
        ColumnStore s;
        s.reset(types());
        for (int k = 0; k < 30; ++k) // past one word of null bits
            putAll(s, rs);
        QList<QVariantList> want;
        for (int k = 0; k < 30; ++k)
            want += rs;

        s.setValue(0, 4, QStringLiteral("改过"));
        want[0][4] = QStringLiteral("改过");
        s.setValue(1, 0, qlonglong(9));
        want[1][0] = qlonglong(9);
        s.setValue(3, 0, QVariant());
        want[3][0] = QVariant();
        s.appendRow();
        want.append(QVariantList(6));

        ColumnStore other;
        other.reset(types());
        putAll(other, {rs.at(3)});
        s.replaceRow(5, other, 0);
        want[5] = rs.at(3);

        for (int row : {0, 63, 64, 100, 3}) {
            s.eraseRow(row);
            want.removeAt(row);
        }
        QCOMPARE(s.rowCount(), int(want.size()));
        for (int r = 0; r < s.rowCount(); ++r)
            compareRow(s, r, want.at(r));
    }

    // Batches joining where a segment is half full (copied) and where one has
    // just ended (moved in whole), edits in an old segment and deletes that
    // make every later segment hand a row back: every value as it went in.
    void rowsAcrossSegmentsKeepTheirValues()
    {
        constexpr int n = ColumnStore::kSegmentRows;
        ColumnStore s, batch;
        s.reset(types());
        batch.reset(types());
        QList<QVariantList> want = manyRows(n - 2, 0);
        putAll(s, want);
        QList<QVariantList> more = manyRows(n + 5, int(want.size()));
        putAll(batch, more);
        s.appendRows(batch);
        want += more;
        compareAll(s, want);

        more = manyRows(3 * n - int(want.size()), int(want.size()));
        putAll(s, more);
        want += more;
        more = manyRows(n + 7, int(want.size()));
        putAll(batch, more);
        s.appendRows(batch);
        want += more;
        QCOMPARE(batch.rowCount(), 0);
        compareAll(s, want);

        // Edits in the first segment, where later rows have long been added.
        s.setValue(5, 4, QStringLiteral("改过的名字"));
        want[5][4] = QStringLiteral("改过的名字");
        s.setValue(n - 1, 3, QStringLiteral("2024-01-02 03:04:05"));
        want[n - 1][3] = QStringLiteral("2024-01-02 03:04:05");
        s.setValue(n, 0, QStringLiteral("aside"));
        want[n][0] = QStringLiteral("aside");
        for (int row : {n - 1, n - 1, 0, 2 * n + 3, -1}) {
            if (row < 0)
                row = int(want.size()) - 1;
            s.eraseRow(row);
            want.removeAt(row);
        }
        compareAll(s, want);
        s.appendRow(want.at(3).constData());
        want.append(want.at(3));
        s.squeeze();
        compareAll(s, want);

    }

    // Deleted from the first of two segments down to less than one: the
    // emptied segment goes, and rows added then fill the first one again.
    void deletesEmptyingASegment()
    {
        constexpr int n = ColumnStore::kSegmentRows;
        ColumnStore s;
        s.reset(types());
        QList<QVariantList> want = manyRows(n + 2, 0);
        putAll(s, want);
        for (int k = 0; k < 3; ++k) {
            s.eraseRow(n / 2);
            want.removeAt(n / 2);
        }
        compareAll(s, want);
        const QList<QVariantList> more = manyRows(4, 7);
        putAll(s, more);
        want += more;
        compareAll(s, want);
    }

    // Date/times the store gave as text come back letter for letter, whether
    // kept in the cell (the store's own forms) or in the arena (anything else).
    void dateTextsComeBackLetterForLetter()
    {
        const QStringList texts{
            QStringLiteral("2014-06-25T00:00:00.000"), QStringLiteral("2024-03-05 08:00:00"), QStringLiteral("2024-03-05"),
            QStringLiteral("0000-00-00 00:00:00"), QStringLiteral("9999-99-99T99:99:99.999"), QStringLiteral("2024-03-05T08:00:00"),
            QStringLiteral("2024-03-05 08:00:00.5"), QStringLiteral("2024-3-5"), QStringLiteral("2024-03-05x08:00:00"),
            QStringLiteral("2024-03-05 08:00"), QStringLiteral("２０２４-03-05"), QStringLiteral("2024/03/05"),
            QStringLiteral("2024-03-05 08:00:00.12a"), QString(""), QStringLiteral("  2024-03-05")};
        ColumnStore s;
        s.reset({ColumnType::DateTime, ColumnType::Text});
        for (const QString &t : texts) {
            const QVariantList row{t, t};
            s.appendRow(row.constData());
        }
        for (int r = 0; r < int(texts.size()); ++r) {
            const QVariant have = s.value(r, 0);
            QCOMPARE(have.typeId(), int(QMetaType::QString));
            QCOMPARE(have.toString(), texts.at(r));
            QVERIFY(!have.toString().isNull());
            QVERIFY(s.isRawText(r, 0));
            QCOMPARE(s.value(r, 1).toString(), texts.at(r));
        }
    }

    // Rows filled alike, then one of them edited, erased around and joined:
    // the others keep their text.
    void equalTextsKeepTheirOwnValueThroughEdits()
    {
        ColumnStore s, batch;
        s.reset({ColumnType::Text});
        batch.reset({ColumnType::Text});
        QStringList want;
        const QStringList texts{QStringLiteral("张医生"), QStringLiteral("张医生"), QString(""), QString(""),
                                QStringLiteral("张医生"), QStringLiteral("李")};
        for (int k = 0; k < 3; ++k)
            for (const QString &t : texts) {
                const QVariant v(t);
                s.appendRow(&v);
                batch.appendRow(&v);
                want << t;
            }
        s.setValue(1, 0, QStringLiteral("王医生"));
        want[1] = QStringLiteral("王医生");
        s.setValue(3, 0, QStringLiteral("x"));
        want[3] = QStringLiteral("x");
        s.eraseRow(4);
        want.removeAt(4);
        s.appendRows(batch);
        want += texts + texts + texts;
        s.setValue(int(want.size()) - 2, 0, QStringLiteral("末"));
        want[want.size() - 2] = QStringLiteral("末");
        QCOMPARE(s.rowCount(), int(want.size()));
        for (int r = 0; r < s.rowCount(); ++r) {
            QCOMPARE(s.value(r, 0).toString(), want.at(r));
            QVERIFY(!s.value(r, 0).toString().isNull());
        }
    }

    // A segment whose texts are all empty holds no characters: they stay empty, not null.
    void emptyTextsAloneInASegmentStayEmpty()
    {
        ColumnStore s;
        s.reset(types());
        const QVariantList row{qlonglong(1), 1.0, true, QStringLiteral(""), QString(""), QByteArray()};
        QList<QVariantList> want;
        for (int i = 0; i < 3; ++i) {
            s.appendRow(row.constData());
            want.append(row);
        }
        compareAll(s, want);
    }

    // Far more distinct date/times than reading keeps built, many repeated and
    // read in turns, forwards and backwards: each cell still gives its own.
    void manyDatesReadInTurnsComeBackAsTheyWentIn()
    {
        ColumnStore s;
        s.reset({ColumnType::DateTime});
        const QDateTime first(QDate(2019, 1, 1), QTime(8, 0));
        QList<QDateTime> want;
        for (int i = 0; i < 5000; ++i)
            want.append(first.addDays(i % 1700).addSecs((i * 7919) % 86400).addMSecs(i % 3));
        for (const QDateTime &dt : want) {
            const QVariant v(dt);
            s.appendRow(&v);
        }
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < int(want.size()); ++i) {
                const int r = pass ? int(want.size()) - 1 - i : i;
                const QDateTime have = s.value(r, 0).toDateTime();
                QVERIFY2(have.date() == want.at(r).date() && have.time() == want.at(r).time()
                             && have.timeSpec() == Qt::LocalTime,
                         qPrintable(QStringLiteral("row %1: %2 against %3")
                                        .arg(r).arg(have.toString(Qt::ISODateWithMs), want.at(r).toString(Qt::ISODateWithMs))));
            }
    }
};

CLINIC_TEST(ColumnStoreTest)
#include "ColumnStoreTest.moc"
