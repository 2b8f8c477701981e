/*
 * Checks how category rows, each with an ID and a parent ID, become a tree, and how the IDs below
 * one category are collected. Rows are stored in a test database, read back with one query and
 * filled into both a tree widget and an item model; the shape functions turn either into a line of
 * text, so both can be compared with the same expected string. The walk test needs no database and
 * works on a list of rows in memory. Missing parents and loops run through both parts, because
 * stored parent IDs may point anywhere.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"

#include "common/TypeTree.h"
#include "common/WindowRoutines.h"

#include <QAbstractItemModelTester>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeWidget>

namespace {

// Rows of Oral_Description_Type as "ID name parent".
void addTypes(TestEnv &env, const QStringList &rows)
{
    // Fields are split at blanks, so a test name can't contain one.
    for (const QString &r : rows) {
        const QStringList f = r.split(u' ');
        env.db.insertRow(QStringLiteral("Oral_Description_Type"), {{QStringLiteral("ID"), f.at(0).toInt()},
                                                                   {QStringLiteral("Shop_TypeName"), f.at(1)},
                                                                   {QStringLiteral("Shop_TypeParentID"), f.at(2).toInt()}});
    }
}

QSqlQuery typeQuery(TestEnv &env)
{
    return env.db.query(QStringLiteral("SELECT Shop_TypeName, ID, Shop_TypeParentID FROM Oral_Description_Type "
                                       "ORDER BY Shop_TypeParentID, ID"));
}

// "name(child,child(grandchild))" for each top-level node, joined with blanks.
QString shape(const QTreeWidgetItem *item)
{
    // Recurses through the children; a leaf gives just its name, without parentheses.
    QStringList kids;
    for (int i = 0; i < item->childCount(); ++i)
        kids << shape(item->child(i));
    return item->text(0) + (kids.isEmpty() ? QString() : u'(' + kids.join(u',') + u')');
}

QString shape(QTreeWidget &tree)
{
    QStringList top;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        top << shape(tree.topLevelItem(i));
    return top.join(u' ');
}

QString shape(const QStandardItem *item)
{
    QStringList kids;
    for (int i = 0; i < item->rowCount(); ++i)
        kids << shape(item->child(i));
    return item->text() + (kids.isEmpty() ? QString() : u'(' + kids.join(u',') + u')');
}

QString shape(QStandardItemModel &model)
{
    QStringList top;
    for (int i = 0; i < model.rowCount(); ++i)
        top << shape(model.item(i));
    return top.join(u' ');
}

} // namespace

class TypeTreeTest : public QObject {
    Q_OBJECT
private slots:
    void buildsTheTree_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ordinary") << QStringList{"1 主诉 0", "2 检查 0", "3 部位 1", "4 性质 1", "5 牙周 2"}
                                  << "主诉(部位,性质) 检查(牙周)";
        // Ordered by parent id, the grandchild (parent 2) comes before its parent (parent 3).
        QTest::newRow("child before its parent") << QStringList{"3 诊断 0", "2 牙体 3", "4 龋齿 2"}
                                                 << "诊断(牙体(龋齿))";
        // No row has ID 99, so the orphan moves to the top level instead of vanishing.
        QTest::newRow("parent missing") << QStringList{"1 治疗 0", "2 孤儿 99"} << "治疗 孤儿";
        // Each names the other as parent, so neither has a way up to the top. The loop is cut at
        // 甲, which becomes a top-level node with 乙 below it.
        QTest::newRow("loop") << QStringList{"10 甲 11", "11 乙 10"} << "甲(乙)";
        QTest::newRow("own parent") << QStringList{"7 自己 7"} << "自己";
        QTest::newRow("empty") << QStringList{} << "";
    }
    void buildsTheTree()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, expected);
        TestEnv env;
        addTypes(env, rows);

        QTreeWidget tree;
        // An item from before the fill; it must be gone afterwards, or the shape and the node
        // count would be wrong.
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("旧的")}));
        QSqlQuery q = typeQuery(env);
        FillTypeTree(&tree, q);
        QCOMPARE(shape(tree), expected);
        // Painting must be on again after the fill, or the widget would stay frozen.
        QVERIFY(tree.updatesEnabled());
        // Every row is in the tree, holding its ID.
        int nodes = 0;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
            ++nodes;
            QVERIFY((*it)->data(0, Qt::UserRole).toLongLong() > 0);
            QVERIFY(!(*it)->icon(0).isNull());
        }
        // As many nodes as rows: none lost in a loop and none added twice.
        QCOMPARE(nodes, rows.size());

        QStandardItemModel model;
        // Attached while the model is still empty, so it watches the rows being inserted and fails
        // the test if the model breaks its own rules.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A fresh query, since a fill moves the cursor through its rows.
        QSqlQuery q2 = typeQuery(env);
        FillTypeTree(&model, q2);
        QCOMPARE(shape(model), expected);
    }

    // 牙体(2) > 龋病(3) > {浅龋(4), 深龋(5)}; 牙体 > 牙髓(6); 牙周(7) on top;
    // 甲(10) and 乙(11) name each other, 丙(12) hangs below 乙.
    void walksBelowACategory_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<bool>("leavesOnly");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("every, depth first") << qint64(2) << false << QList<qint64>{2, 3, 4, 5, 6};
        // 3 has children and is passed over, but the start is listed first even though it isn't a
        // leaf.
        QTest::newRow("leaves pass over the middle") << qint64(2) << true << QList<qint64>{2, 4, 5, 6};
        QTest::newRow("a leaf alone") << qint64(5) << true << QList<qint64>{5};
        QTest::newRow("nothing below") << qint64(7) << false << QList<qint64>{7};
        // An ID without a row still yields itself, so the result isn't empty.
        QTest::newRow("not stored") << qint64(99) << false << QList<qint64>{99};
        // From 10 the walk reaches 11, whose children are 10 and 12. 10 has been visited already,
        // so the walk goes on with 12 and ends.
        QTest::newRow("loop ends, every") << qint64(10) << false << QList<qint64>{10, 11, 12};
        QTest::newRow("loop ends, leaves") << qint64(10) << true << QList<qint64>{10, 12};
    }
    void walksBelowACategory()
    {
        QFETCH(qint64, start);
        QFETCH(bool, leavesOnly);
        QFETCH(QList<qint64>, expected);
        // Each row is ID, parent ID, name; parent 0 means top level.
        const QList<TypeTreeRow> rows{{2, 0, QStringLiteral("牙体")},  {7, 0, QStringLiteral("牙周")},
                                      {3, 2, QStringLiteral("龋病")},  {6, 2, QStringLiteral("牙髓")},
                                      {4, 3, QStringLiteral("浅龋")},  {5, 3, QStringLiteral("深龋")},
                                      {10, 11, QStringLiteral("甲")}, {11, 10, QStringLiteral("乙")},
                                      {12, 11, QStringLiteral("丙")}};
        QCOMPARE(TypeTreeWalk(start, rows, leavesOnly ? TypeTreeBelow::LeavesOnly : TypeTreeBelow::Every), expected);
    }
};

CLINIC_TEST(TypeTreeTest)
#include "TypeTreeTest.moc"
