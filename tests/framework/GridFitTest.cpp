/*
 * Builds a small memory table, shows it in a GridView of a given width and compares column widths
 * with the measured width of the texts. Each test calls fill before show, since show takes the
 * record set that fill creates. Columns are addressed by position: 0 name, 1 note, 2 fee, 3 day.
 * The pauses let the event loop run before widths are read.
 */
#include "support/TestMain.h"

#include "framework/GridView.h"
#include "framework/RecordSet.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

// A grid never cuts a number, a date or a footer: its columns grow to what they
// show, a column the user sized stays as he left it, and a narrow list fits its
// view by giving up width in its word columns only.
class GridFitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordSet> m_rs;

    // Replaces the table as a whole, so a grid still showing the former one must be gone by then;
    // the tests keep their grids local. The note is far too long for its column in every row.
    void fill(const QList<std::pair<QString, double>> &rows)
    {
        m_rs.reset(MakeMemTable({MemField(QStringLiteral("name"), ColumnType::Text, QStringLiteral("姓名")),
                                 MemField(QStringLiteral("note"), ColumnType::Text, QStringLiteral("说明")),
                                 MemField(QStringLiteral("fee"), ColumnType::Double, QStringLiteral("金额")),
                                 MemField(QStringLiteral("day"), ColumnType::DateTime, QStringLiteral("日期"))}));
        for (const auto &[name, fee] : rows) {
            m_rs->append();
            m_rs->setValue(QStringLiteral("name"), name);
            m_rs->setValue(QStringLiteral("note"), QStringLiteral("一段很长很长的说明文字, 比这一列宽得多, 要省略显示"));
            m_rs->setValue(QStringLiteral("fee"), fee);
            m_rs->setValue(QStringLiteral("day"), QDate(2024, 12, 31));
            QVERIFY(m_rs->post());
        }
    }

    // The widths of 30 are too small for the values on purpose, so a column that did not grow
    // fails the checks.
    static void show(GridView &grid, RecordSet *rs, int width)
    {
        grid.setRecordSet(rs);
        grid.setColumns({GridColumn(QStringLiteral("name")).wide(30), GridColumn(QStringLiteral("note")),
                         GridColumn(QStringLiteral("fee")).fmt(QStringLiteral("0.00")).wide(30).sum(),
                         GridColumn(QStringLiteral("day")).wide(30)});
        grid.setFooterVisible(true);
        grid.resize(width, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTest::qWait(50);
    }

    // Measures with the view's own font, so the checks hold for whatever font the machine has;
    // bold is for the footer.
    static int textWidth(const GridView &grid, const QString &text, bool bold = false)
    {
        QFont f = grid.view()->font();
        f.setBold(bold);
        return QFontMetrics(f).horizontalAdvance(text);
    }

private slots:
    void numbersDatesAndFootersAreWhole()
    {
        fill({{QStringLiteral("张三"), 12345678.9}, {QStringLiteral("李四"), 87654321.1}});
        GridView grid;
        show(grid, m_rs.get(), 900);
        // The sum is 100000000.00, one digit longer than either fee, and is measured in bold. The
        // footer and not the cells therefore decides this width, with more than 8 pixels to spare.
        QVERIFY(grid.columnWidth(2) > textWidth(grid, grid.footerText(2), true) + 8);
        QVERIFY(grid.columnWidth(2) > textWidth(grid, QStringLiteral("87654321.10")));
        QVERIFY(grid.columnWidth(3) > textWidth(grid, QStringLiteral("2024-12-31")));
        QVERIFY(grid.columnWidth(0) > textWidth(grid, QStringLiteral("张三")));
        // A long word column grows only to its limit; the rest is elided.
        QCOMPARE(grid.columnWidth(1), qMax(textWidth(grid, QStringLiteral("说明")), GridView::textFitLimit(grid.view()->fontMetrics())));
    }

    void aColumnTheUserSizedStays()
    {
        fill({{QStringLiteral("张三"), 1}});
        GridView grid;
        show(grid, m_rs.get(), 900);
        grid.view()->header()->resizeSection(2, 60); // as a drag of the header's edge does
        m_rs->append();
        // Much wider than the 1.00 the column was sized on, so the grid has a reason to grow it;
        // the pause below gives such a refit time to happen.
        m_rs->setValue(QStringLiteral("fee"), 99999999.99);
        QVERIFY(m_rs->post());
        QTest::qWait(50);
        QCOMPARE(grid.columnWidth(2), 60);
    }

    void aNarrowListFitsItsView()
    {
        fill({{QStringLiteral("欧阳娜娜"), 99999999.99}, {QStringLiteral("张三"), 5}});
        GridView grid;
        grid.setFitToWidth(true);
        show(grid, m_rs.get(), 330);
        QTest::qWait(50);
        // The viewport leaves out the frame and a vertical scroll bar, so this is the width the
        // columns can really use.
        const int room = grid.view()->viewport()->width();
        int total = 0;
        for (int c : grid.visibleColumns())
            total += grid.columnWidth(c);
        // Equality catches both faults: columns running over the edge and a gap left at the right.
        QCOMPARE(total, room);
        QVERIFY(!grid.view()->horizontalScrollBar()->isVisible());
        QVERIFY(grid.columnWidth(2) > textWidth(grid, QStringLiteral("99999999.99")));
        QVERIFY(grid.columnWidth(3) > textWidth(grid, QStringLiteral("2024-12-31")));
        QVERIFY(grid.columnWidth(1) >= textWidth(grid, QStringLiteral("说明"))); // never below its caption
        // Wider again: the last word column takes the room.
        grid.resize(700, 300);
        QTest::qWait(50);
        total = 0;
        for (int c : grid.visibleColumns())
            total += grid.columnWidth(c);
        // The viewport is measured again, because the old room belongs to the width of 330.
        QCOMPARE(total, grid.view()->viewport()->width());
    }
};

CLINIC_TEST(GridFitTest)
#include "GridFitTest.moc"
