/*
 * Puts rows into a memory table and reads them back through a chain: the RecordSet holds the data,
 * RecordSetModel makes a flat table of it, and GroupModel turns that into a tree with group heads,
 * footers and totals. The tests change the record set or the grouping and then check the tree by
 * position, where a footer is the last child of its group. The last test drives a GridView and
 * checks that its current row and that of the record set follow each other.
 */
#include "support/TestMain.h"

#include "framework/GridView.h"
#include "framework/GroupModel.h"
#include "framework/RecordSet.h"
#include "framework/RecordSetModel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTest>

// The grid's models over a memory table: flat and grouped trees pass Qt's
// model checks, groups and footers carry the right rows and sums, and money
// sums are exact to the fen.
class GroupModelTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Members are destroyed in reverse order: the testers go first, then the models they
        // watch, and the record set last.
        std::unique_ptr<RecordSet> rs;
        RecordSetModel table;
        GroupModel groups;
        std::unique_ptr<QAbstractItemModelTester> tableTester, groupTester;

        Fixture()
        {
            rs.reset(MakeMemTable({MemField(QStringLiteral("doctor"), ColumnType::Text, QStringLiteral("医生")),
                                   MemField(QStringLiteral("item"), ColumnType::Text, QStringLiteral("项目")),
                                   MemField(QStringLiteral("price"), ColumnType::Double, QStringLiteral("金额")),
                                   MemField(QStringLiteral("day"), ColumnType::DateTime, QStringLiteral("日期"))}));
            table.setRecordSet(rs.get());
            table.setColumns({GridColumn(QStringLiteral("doctor")).countAll(),
                              GridColumn(QStringLiteral("item")).groupLabel(QStringLiteral(" 统计栏")),
                              GridColumn(QStringLiteral("price")).fmt(QStringLiteral("0.00")).sumAll(),
                              GridColumn(QStringLiteral("day"))});
            groups.setSourceModel(&table);
            // The testers stay attached for the whole test and check the models again on their
            // change signals. In this mode a broken model rule fails the running test.
            tableTester = std::make_unique<QAbstractItemModelTester>(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
            groupTester = std::make_unique<QAbstractItemModelTester>(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
        }
        void add(const QString &doctor, const QString &item, double price, const QDate &day = QDate(2024, 3, 5))
        {
            rs->append();
            // An empty doctor is stored as null, which gives the tests a group without a key.
            rs->setValue(QStringLiteral("doctor"), doctor.isEmpty() ? QVariant() : QVariant(doctor));
            rs->setValue(QStringLiteral("item"), item);
            rs->setValue(QStringLiteral("price"), price);
            rs->setValue(QStringLiteral("day"), day);
            rs->post();
        }
    };

    // Reads the display text, so the checks cover the column's number format as well as the value.
    static QString cell(const QAbstractItemModel &m, const QModelIndex &i) { return m.data(i).toString(); }

private slots:
    void flatListHasTotalsOnly()
    {
        Fixture f;
        f.add(QStringLiteral("张"), QStringLiteral("洗牙"), 0.1);
        f.add(QStringLiteral("李"), QStringLiteral("补牙"), 0.2);
        f.add(QStringLiteral("张"), QStringLiteral("拔牙"), 0.1);
        QCOMPARE(f.groups.rowCount(), 3);
        QVERIFY(!f.groups.hasChildren(f.groups.index(0, 0)));
        QCOMPARE(f.groups.recordRow(f.groups.index(1, 0)), 1);
        QCOMPARE(cell(f.groups, f.groups.index(1, 2)), QStringLiteral("0.20"));
        QCOMPARE(f.groups.totalText(0), QStringLiteral("计数: 3"));
        // 0.1 + 0.2 + 0.1 in doubles is 0.4000000000000001; in fen it is 40.
        QCOMPARE(f.groups.totalText(2), QStringLiteral("0.40"));
        // The day column has no summary, so its total is empty text and not a zero.
        QCOMPARE(f.groups.totalText(3), QString());
    }

    void groupsWithFootersAndLevels()
    {
        Fixture f;
        f.add(QStringLiteral("张"), QStringLiteral("洗牙"), 19.99);
        f.add(QStringLiteral("李"), QStringLiteral("补牙"), 150.5, QDate(2024, 3, 6));
        f.add(QStringLiteral("张"), QStringLiteral("拔牙"), 0.01, QDate(2024, 3, 6));
        f.add(QString(), QStringLiteral("咨询"), 0);
        // 张 holds records 0 and 2, 李 record 1, and record 3 has no doctor.
        f.groups.setGroupColumns({0});
        // Groups in key order, empty first; each ends with its footer row.
        QCOMPARE(f.groups.rowCount(), 3);
        const QModelIndex empty = f.groups.index(0, 0), li = f.groups.index(1, 0), zhang = f.groups.index(2, 0);
        QCOMPARE(f.groups.rowKind(zhang), GroupModel::RowKind::Group);
        QCOMPARE(cell(f.groups, zhang), QStringLiteral("医生 : 张  (2条)"));
        QCOMPARE(cell(f.groups, empty), QStringLiteral("医生 : (空)  (1条)"));
        // Two records and the footer; the number in the head's caption counts the records alone.
        QCOMPARE(f.groups.rowCount(zhang), 3);
        QCOMPARE(f.groups.rowKind(f.groups.index(2, 0, zhang)), GroupModel::RowKind::Footer);
        QCOMPARE(cell(f.groups, f.groups.index(2, 0, zhang)), QStringLiteral("计数: 2"));
        QCOMPARE(cell(f.groups, f.groups.index(2, 1, zhang)), QStringLiteral(" 统计栏"));
        // 19.99 + 0.01 from this group's rows; the 150.50 of 李 appears in its own footer and in
        // the total.
        QCOMPARE(cell(f.groups, f.groups.index(2, 2, zhang)), QStringLiteral("20.00"));
        QCOMPARE(cell(f.groups, f.groups.index(1, 2, li)), QStringLiteral("150.50"));
        // Record 2 is the second row inside 张. The next check goes the opposite way, from record
        // to tree position.
        QCOMPARE(f.groups.recordRow(f.groups.index(1, 0, zhang)), 2);
        QCOMPARE(f.groups.indexOfRecord(2), f.groups.index(1, 0, zhang));
        QCOMPARE(f.groups.totalText(2), QStringLiteral("170.50"));

        // Two levels: doctor, then day.
        f.groups.setGroupColumns({0, 3});
        // The indexes taken above belong to the old tree, so the group is fetched anew after
        // regrouping.
        const QModelIndex z = f.groups.index(2, 0);
        QCOMPARE(f.groups.rowCount(z), 3); // two days and the doctor's footer
        QCOMPARE(cell(f.groups, f.groups.index(1, 0, z)), QStringLiteral("日期 : 2024-03-06  (1条)"));
        // Goes down to a record on the third level and back up, which must lead to the same day
        // group.
        QCOMPARE(f.groups.parent(f.groups.index(0, 0, f.groups.index(1, 0, z))), f.groups.index(1, 0, z));

        std::vector<GroupModel::Line> lines = f.groups.lines();
        int data = 0, heads = 0, foots = 0;
        for (const auto &l : lines)
            (l.kind == GroupModel::RowKind::Data ? data : l.kind == GroupModel::RowKind::Group ? heads : foots)++;
        QCOMPARE(data, 4);
        // Three doctors and four pairs of doctor and day: 张 has two days, 李 and the empty group
        // one each. Every head has its own footer, hence the same sum below.
        QCOMPARE(heads, 3 + 4);
        QCOMPARE(foots, 3 + 4);

        f.groups.setGroupFootersVisible(false);
        // The two day groups of 张 remain once the doctor's footer is gone.
        QCOMPARE(f.groups.rowCount(f.groups.index(2, 0)), 2);
        // No group columns means the flat list again, one row for each of the four records.
        f.groups.setGroupColumns({});
        QCOMPARE(f.groups.rowCount(), 4);
    }

    void changesReachTheTree()
    {
        Fixture f;
        f.add(QStringLiteral("张"), QStringLiteral("洗牙"), 10);
        f.add(QStringLiteral("李"), QStringLiteral("补牙"), 20);
        f.groups.setGroupColumns({0});
        f.add(QStringLiteral("王"), QStringLiteral("拔牙"), 30);
        QCOMPARE(f.groups.rowCount(), 3);
        // A change of the grouped value moves the row to its new group.
        f.rs->setCurrentRow(0);
        f.rs->edit();
        f.rs->setValue(QStringLiteral("doctor"), QStringLiteral("李"));
        f.rs->post();
        // 张 had this one record, so its group disappears and leaves 李 and 王.
        QCOMPARE(f.groups.rowCount(), 2);
        // 李 now has two records, 20 and the moved 10, so its footer is at row 2 and shows 30.00.
        QCOMPARE(cell(f.groups, f.groups.index(2, 2, f.groups.index(0, 0))), QStringLiteral("30.00"));
        // A change of a summed value updates the footers.
        f.rs->edit();
        f.rs->setValue(QStringLiteral("price"), 11.11);
        f.rs->post();
        // 11.11 + 20 in the group, and with the 30 of 王 61.11 in the total below.
        QCOMPARE(cell(f.groups, f.groups.index(2, 2, f.groups.index(0, 0))), QStringLiteral("31.11"));
        QCOMPARE(f.groups.totalText(2), QStringLiteral("61.11"));
        // The current row is still the edited record, so this removes it and leaves two.
        f.rs->deleteCurrent();
        QCOMPARE(f.groups.totalText(0), QStringLiteral("计数: 2"));
    }

    void sortingKeepsGroups()
    {
        Fixture f;
        f.add(QStringLiteral("张"), QStringLiteral("b"), 3);
        f.add(QStringLiteral("李"), QStringLiteral("a"), 1);
        f.add(QStringLiteral("张"), QStringLiteral("c"), 2);
        // By falling price the order is 3, 2, 1, that is b, c, a.
        f.groups.sort(2, Qt::DescendingOrder);
        QCOMPARE(cell(f.groups, f.groups.index(0, 1)), QStringLiteral("b"));
        QCOMPARE(cell(f.groups, f.groups.index(2, 1)), QStringLiteral("a"));
        f.groups.setGroupColumns({0});
        // 李 comes first although its price is the lowest: groups go by their key, and the chosen
        // sorting holds inside each group, here 3 before 2.
        const QModelIndex zhang = f.groups.index(1, 0);
        QCOMPARE(cell(f.groups, f.groups.index(0, 1, zhang)), QStringLiteral("b"));
        QCOMPARE(cell(f.groups, f.groups.index(1, 1, zhang)), QStringLiteral("c"));
    }

    void viewFollowsTheRecordSet()
    {
        Fixture f;
        for (int i = 0; i < 5; ++i)
            f.add(i % 2 ? QStringLiteral("李") : QStringLiteral("张"), QString::number(i), i);
        // The grid is given just the record set and builds its own group model, so indexes for its
        // view must come from grid.groupModel() and not from the fixture's model.
        GridView grid;
        grid.setRecordSet(f.rs.get());
        grid.setColumns({GridColumn(QStringLiteral("doctor")).count(), GridColumn(QStringLiteral("item")),
                         GridColumn(QStringLiteral("price")).sum()});
        grid.resize(500, 300);
        grid.show();
        f.rs->setCurrentRow(3);
        QCOMPARE(grid.recordAt(grid.view()->currentIndex()), 3);
        // The field is found whatever its case. Grouping moves the rows about, yet the view must
        // stay on record 3.
        grid.groupBy(QStringLiteral("DOCTOR"));
        QVERIFY(grid.isGrouped());
        QCOMPARE(grid.recordAt(grid.view()->currentIndex()), 3);
        // A group head stretches over the full width of the view instead of ending at the first
        // column.
        QVERIFY(grid.view()->isFirstColumnSpanned(0, {}));
        // The other direction: choosing a row in the view moves the record set.
        grid.view()->setCurrentIndex(grid.groupModel()->indexOfRecord(4));
        QCOMPARE(f.rs->currentRow(), 4);
        grid.collapseAll();
        QVERIFY(!grid.view()->isExpanded(grid.groupModel()->index(0, 0)));
        grid.setColumnVisible(1, false);
        // Hiding a column does not renumber the others, so the price is still column 2 and its
        // footer 0+1+2+3+4.
        QCOMPARE(grid.visibleColumns(), (QList<int>{0, 2}));
        QCOMPARE(grid.footerText(2), QStringLiteral("10.00"));
        // While a row is edited, the grid cannot move away from it.
        f.rs->setCurrentRow(0);
        f.rs->edit();
        // The record set keeps its row during an edit, and the view has to return to it; otherwise
        // the highlighted row and the edited one would differ.
        grid.view()->setCurrentIndex(grid.groupModel()->indexOfRecord(1));
        QCOMPARE(f.rs->currentRow(), 0);
        QCOMPARE(grid.recordAt(grid.view()->currentIndex()), 0);
        f.rs->cancel();
    }
};

CLINIC_TEST(GroupModelTest)
#include "GroupModelTest.moc"
