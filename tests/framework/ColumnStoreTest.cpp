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
            QVERIFY2(have.metaType() == want.at(c).metaType() && have.isNull() == want.at(c).isNull() && have == want.at(c),
                     qPrintable(QStringLiteral("row %1 column %2: %3 against %4")
                                    .arg(row).arg(c).arg(have.toString(), want.at(c).toString())));
        }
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
