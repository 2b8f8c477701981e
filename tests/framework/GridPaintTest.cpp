/*
 * Renders one grid twice, first with its own item delegate and then with a plain
 * QStyledItemDelegate, and counts the pixels that differ. Both pictures are taken in the same
 * state, so the delegate is the single thing that changes between them. This is repeated for four
 * states: with and without the focus step, each flat and grouped by name.
 */
#include "support/TestMain.h"

#include "framework/GridView.h"
#include "framework/RecordSet.h"

#include <QHeaderView>
#include <QImage>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeView>

// The grid draws its plain cells itself, for speed; what a user sees must be
// what Qt's own item painting shows, pixel for pixel: text of every kind,
// elided text, alignment, shaded cells, the selected row, group rows, with
// and without the focus.
class GridPaintTest : public QObject {
    Q_OBJECT

    static QImage shot(GridView &grid)
    {
        // repaint draws at once instead of queueing an update. The fixed format puts both pictures
        // on the same footing for the pixel comparison.
        grid.view()->viewport()->repaint();
        return grid.view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Pictures of different size give -1, which fails the comparison with 0 just as differing
    // pixels do.
    static int differingPixels(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }

private slots:
    void looksAsQtPaintsIt()
    {
        std::unique_ptr<RecordSet> rs(MakeMemTable({MemField(QStringLiteral("name"), ColumnType::Text, QStringLiteral("姓名")),
                                                    MemField(QStringLiteral("note"), ColumnType::Text, QStringLiteral("说明")),
                                                    MemField(QStringLiteral("fee"), ColumnType::Double, QStringLiteral("金额")),
                                                    MemField(QStringLiteral("day"), ColumnType::DateTime, QStringLiteral("日期")),
                                                    MemField(QStringLiteral("memo"), ColumnType::Memo, QStringLiteral("备注"))}));
        // Each row brings a case of its own: a negative fee for the shaded cell, a note too long
        // for its 120 pixels, a memo with a line break, empty texts with no date, and plain
        // values.
        const struct {
            const char *name, *note;
            double fee;
            QDate day;
            const char *memo;
        } rows[] = {
            {"张三", "洗牙", 120.5, {2024, 3, 5}, ""},
            {"李四Ab", "一段很长很长的说明文字, 比这一列宽得多, 要省略显示 with Latin text", -20, {2023, 12, 31}, "第一行\n第二行"},
            {"", "", 0, {}, "x"},
            {"王五", "根管治疗", 99999.99, {2024, 1, 1}, ""},
        };
        for (const auto &r : rows) {
            rs->append();
            rs->setValue(QStringLiteral("name"), QString::fromUtf8(r.name));
            rs->setValue(QStringLiteral("note"), QString::fromUtf8(r.note));
            rs->setValue(QStringLiteral("fee"), r.fee);
            // An invalid QDate is stored as a null value, so the cell is really empty.
            rs->setValue(QStringLiteral("day"), r.day.isValid() ? QVariant(r.day) : QVariant());
            rs->setValue(QStringLiteral("memo"), QString::fromUtf8(r.memo));
            QVERIFY(rs->post());
        }
        // Declared after the record set, so it is destroyed first and does not outlive its data.
        GridView grid;
        grid.setRecordSet(rs.get());
        grid.setColumns({GridColumn(QStringLiteral("name")).countAll(), GridColumn(QStringLiteral("note")).wide(120),
                         GridColumn(QStringLiteral("fee")).fmt(QStringLiteral("￥0.00")).sumAll().shade([](const QVariant &v) {
                             // An invalid colour stands for no shading, so -20 turns red while 0
                             // keeps the normal background.
                             return v.toDouble() < 0 ? QColor(Qt::red) : QColor();
                         }),
                         GridColumn(QStringLiteral("day")), GridColumn(QStringLiteral("memo"))});
        grid.resize(700, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        rs->setCurrentRow(0); // the red cell of the row below stays unselected

        // A view does not own its delegate. The grid's own one is kept here to switch back to, and
        // the other lives on the stack of this test.
        QAbstractItemDelegate *own = grid.view()->itemDelegate();
        QStyledItemDelegate qt;
        // The pass without the focus step has to come first, since nothing here takes the focus
        // away again.
        for (bool focused : {false, true}) {
            if (focused) { // the current cell then shows its focus frame
                grid.activateWindow();
                grid.view()->setFocus();
                QTRY_VERIFY(grid.view()->hasFocus());
            }
            for (const char *grouping : {"", "name"}) {
                // Grouping is set before both pictures, so they share rows and layout. The empty
                // name brings back the flat list, which the second pass needs after the grouped
                // one.
                grid.groupBy(QString::fromLatin1(grouping));
                grid.view()->setItemDelegate(own);
                const QImage drawnHere = shot(grid);
                grid.view()->setItemDelegate(&qt);
                const QImage drawnByQt = shot(grid);
                QCOMPARE(differingPixels(drawnHere, drawnByQt), 0);
            }
        }
        // The plain delegate is destroyed before the grid, so the view gets its own one back
        // first.
        grid.view()->setItemDelegate(own);
    }
};

CLINIC_TEST(GridPaintTest)
#include "GridPaintTest.moc"
