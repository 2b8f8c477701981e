/*
 * Checks the rules of the term dictionary and the phrase sets directly on a test database, without
 * a window. Rows are inserted through the TermRows helpers or the classes' own add calls, then
 * listings, trees and result codes are compared with values worked out by hand. Many names carry
 * quotes, percent signs or underscores, so a statement pasted together from text, or a comparison
 * by pattern, would show up as a failure. Deletes run in a deliberate order, since a category that
 * is refused at first becomes deletable once its children or its row are gone.
 */
#include "TermRows.h"
#include "support/TestEnv.h"
#include "support/TestMain.h"

#include "notation/PhraseSets.h"
#include "notation/TermDictionary.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using TermRows::cat;
using TermRows::jb;
using TermRows::term;

// The rules behind the term dictionary and the phrase sets, on the store.
class TermDictionaryTest : public QObject {
    Q_OBJECT

    static QStringList listed(TestEnv &env, const TermDictionary::Listing &l)
    {
        // Runs the listing as it stands, SQL with its bound values, and picks the column by name,
        // so further columns or another column order do not matter. If the column were missing,
        // indexOf would give -1 and the texts would come out empty.
        QStringList out;
        QSqlQuery q = env.db.query(l.sql, l.values);
        const int col = q.record().indexOf(QStringLiteral("type_Description"));
        while (q.next())
            out << q.value(col).toString();
        // Sorting makes the comparison independent of the row order. It goes by character code,
        // which is why the expected lists read 浅, 深, 牙, 龋.
        out.sort();
        return out;
    }
    static QString shape(const QList<PhraseSets::Node> &nodes)
    {
        // Writes a tree as one line: a leaf is its name, a node with children is name(children),
        // and siblings are parted by a space. B with child B1, which has child C1, becomes
        // "B(B1(C1))".
        QStringList parts;
        for (const PhraseSets::Node &n : nodes)
            parts << (n.children.isEmpty() ? n.name : QString(n.name + u'(' + shape(n.children) + u')'));
        return parts.join(u' ');
    }

private slots:
    // 全部 > 牙体 > 龋病 > {浅龋, 深龋}; 牙体 > 牙髓; 牙周 (top)
    void termListOfAMiddleCategory()
    {
        TestEnv env;
        TermDictionary dict(env.db);
        const qint64 all = cat(env, QStringLiteral("全部"), 0);
        const qint64 body = cat(env, QStringLiteral("牙体"), all);
        const qint64 caries = cat(env, QStringLiteral("龋病"), body);
        const qint64 shallow = cat(env, QStringLiteral("浅龋"), caries);
        const qint64 deep = cat(env, QStringLiteral("深龋"), caries);
        const qint64 pulp = cat(env, QStringLiteral("牙髓"), body);
        const qint64 perio = cat(env, QStringLiteral("牙周"), 0);
        term(env, body, QStringLiteral("牙体本身"));
        term(env, caries, QStringLiteral("龋病本身"));
        term(env, shallow, QStringLiteral("浅龋术语"));
        term(env, deep, QStringLiteral("深龋术语"));
        term(env, pulp, QStringLiteral("牙髓术语"));
        term(env, perio, QStringLiteral("牙周术语"));
        const auto cats = dict.categories();

        // This comparison includes the order: the chosen category first, then the leaves in the
        // order of the tree. 龋病 is left out because it has children and is not the one chosen; 牙周
        // lies outside the branch.
        QCOMPARE(TermDictionary::listedCategoryIds(body, cats), (QList<qint64>{body, shallow, deep, pulp}));
        // The middle category lists itself and its leaves, not 龋病 between them.
        QCOMPARE(listed(env, TermDictionary::termListing(body, QStringLiteral("牙体"), cats)),
                 (QStringList{"浅龋术语", "深龋术语", "牙体本身", "牙髓术语"}));
        QCOMPARE(listed(env, TermDictionary::termListing(caries, QStringLiteral("龋病"), cats)),
                 (QStringList{"浅龋术语", "深龋术语", "龋病本身"}));
        // A leaf is both the chosen category and a leaf, yet its term is listed once.
        QCOMPARE(listed(env, TermDictionary::termListing(deep, QStringLiteral("深龋"), cats)), QStringList{"深龋术语"});
        // 全部 does not follow the rule of itself plus leaves, which would give 3 terms here. All 6
        // come back, including the one of the middle category 龋病 and the one of 牙周, which does not
        // hang under 全部.
        QCOMPARE(listed(env, TermDictionary::termListing(all, QStringLiteral("全部"), cats)).size(), 6);
    }

    void duplicateTermRefusedOnAddOnly()
    {
        TestEnv env;
        TermDictionary dict(env.db);
        const qint64 c = cat(env, QStringLiteral("检查"), 0);
        term(env, c, QStringLiteral("叩痛(+)"));
        // The second argument is true for a new term and false for an edit. The result is the
        // message to show, and an empty string means the term is accepted.
        QCOMPARE(dict.checkTerm(QStringLiteral("叩痛(+)"), true), QStringLiteral("专业术语已经存在,请重新填写!"));
        QCOMPARE(dict.checkTerm(QStringLiteral("叩痛(+)"), false), QString());
        QCOMPARE(dict.checkTerm(QStringLiteral("叩痛(-)"), true), QString());
        QCOMPARE(dict.checkTerm(QString(), true), QStringLiteral("专业术语不能为空,必须填写!"));
        // Blanks alone count as empty, and the empty check applies to edits as well as to new
        // terms.
        QCOMPARE(dict.checkTerm(QStringLiteral("   "), false), QStringLiteral("专业术语不能为空,必须填写!"));
        // Quotes and wildcards are plain text: no match by pattern, no broken statement.
        term(env, c, QStringLiteral("O'Brien 50%"));
        QCOMPARE(dict.checkTerm(QStringLiteral("O'Brien 50%"), true), QStringLiteral("专业术语已经存在,请重新填写!"));
        // Read as a LIKE pattern, "5_%" would match the stored "50%", since the underscore stands
        // for one character. The bare "%" below would match all terms.
        QCOMPARE(dict.checkTerm(QStringLiteral("O'Brien 5_%"), true), QString());
        QCOMPARE(dict.checkTerm(QStringLiteral("%"), true), QString());
    }

    void categoryEditsAndDeleteRefusals()
    {
        TestEnv env;
        TermDictionary dict(env.db);
        const qint64 all = cat(env, QStringLiteral("全部"), 0);
        const qint64 parent = dict.addCategory(QStringLiteral("医生's \"常用\" 100%"), all);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Shop_TypeName FROM Oral_Description_Type WHERE ID=?"), {parent}).toString(),
                 QStringLiteral("医生's \"常用\" 100%"));
        const qint64 child = dict.addCategory(QStringLiteral("子类"), parent);
        dict.renameCategory(child, QStringLiteral("子'类%"));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Shop_TypeName FROM Oral_Description_Type WHERE ID=?"), {child}).toString(),
                 QStringLiteral("子'类%"));
        term(env, child, QStringLiteral("保留的术语"));

        // 全部 has a child at this point too, so the root refusal comes before the one for children.
        QCOMPARE(dict.deleteCategory(all), TermDictionary::DeleteResult::Root);
        QCOMPARE(dict.deleteCategory(parent), TermDictionary::DeleteResult::HasChildren);
        QCOMPARE(dict.deleteCategory(child), TermDictionary::DeleteResult::Deleted);
        // Deleting the same id again reports Missing rather than a second success.
        QCOMPARE(dict.deleteCategory(child), TermDictionary::DeleteResult::Missing);
        // The parent refused three calls earlier can go now that its child is gone. The one
        // category left is 全部.
        QCOMPARE(dict.deleteCategory(parent), TermDictionary::DeleteResult::Deleted);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Description_Type")).toInt(), 1);
        // The terms of a deleted category stay.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM zy_Description")).toInt(), 1);
    }

    // Siblings in descending id order; a category whose parent row comes later
    // in the rows still hangs under it; an orphan stays visible at the top.
    void phraseTreeOrder()
    {
        // The fields are id, parent id and name. C1 (5) names parent 7, which comes later; 孤 (8)
        // names 99, which does not exist; 自 (9) names itself.
        QList<PhraseSets::Row> rows{{1, 0, "A"}, {2, 0, "B"}, {3, 1, "A1"}, {4, 1, "A2"}, {5, 7, "C1"},
                                    {6, 4, "A2x"}, {7, 2, "B1"}, {8, 99, "孤"}, {9, 9, "自"}};
        // The top level is 9, 8, 2, 1 in descending id, as the orphan and the self-parent are
        // raised to the top. Under A, A2 (4) comes before A1 (3).
        QCOMPARE(shape(PhraseSets::buildTree(rows)), QStringLiteral("自 孤 B(B1(C1)) A(A2(A2x) A1)"));
        // X and Y are each other's parent, so neither is a natural root. Building must still end,
        // with exactly one of them at the top.
        QList<PhraseSets::Row> loop{{1, 2, "X"}, {2, 1, "Y"}};
        QCOMPARE(PhraseSets::buildTree(loop).size(), 1);

        TestEnv env;
        PhraseSets sets(env.db);
        const qint64 top = jb(env, QStringLiteral("牙体"), 0);
        const qint64 a = jb(env, QStringLiteral("龋病"), top);
        const qint64 b = jb(env, QStringLiteral("牙髓病"), top);
        Q_UNUSED(a);
        Q_UNUSED(b);
        // 牙髓病 was inserted after 龋病 and has the higher id, so it comes first.
        QCOMPARE(shape(sets.tree()), QStringLiteral("牙体(牙髓病 龋病)"));
    }

    void phraseRowsAndCategoryRefusals()
    {
        TestEnv env;
        PhraseSets sets(env.db);
        // The parent id comes first here, while TermDictionary::addCategory takes the name first.
        // 0 makes a top-level category.
        const qint64 top = sets.addCategory(0, QStringLiteral("牙'体%"));
        const qint64 child = sets.addCategory(top, QStringLiteral("龋病"));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT TypeName FROM JB_Type WHERE ID=?"), {top}).toString(), QStringLiteral("牙'体%"));
        sets.renameCategory(child, QStringLiteral("龋\"病\""));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT TypeName FROM JB_Type WHERE ID=?"), {child}).toString(), QStringLiteral("龋\"病\""));

        // A new category has no copy_info row until addRow makes one, and addRow returns true when
        // it did.
        QVERIFY(!sets.rowOf(child));
        QVERIFY(sets.addRow(child));
        QVERIFY(!sets.addRow(child)); // already there: nothing happens
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM copy_info WHERE tid=?"), {child}).toInt(), 1);
        QCOMPARE(sets.load(child).value(QStringLiteral("检查_部位")).toString(), QString());
        // Texts are keyed by column name. The line break and the quote must come back unchanged
        // from load.
        sets.save(child, {{QStringLiteral("检查_部位"), QStringLiteral("上颌\n下颌's")}, {QStringLiteral("X光_4"), QStringLiteral("根尖片")}});
        QCOMPARE(sets.load(child).value(QStringLiteral("检查_部位")).toString(), QStringLiteral("上颌\n下颌's"));
        QCOMPARE(sets.load(child).value(QStringLiteral("X光_4")).toString(), QStringLiteral("根尖片"));
        QCOMPARE(PhraseSets::columns().size(), 23);

        // The copy_info row of the child blocks its deletion, and the child in turn blocks its
        // parent. Once the row is removed by SQL, both can be deleted from the bottom up.
        QCOMPARE(sets.deleteCategory(child), PhraseSets::DeleteResult::InUse);
        QCOMPARE(sets.deleteCategory(top), PhraseSets::DeleteResult::HasChildren);
        env.db.exec(QStringLiteral("DELETE FROM copy_info WHERE tid=?"), {child});
        QCOMPARE(sets.deleteCategory(child), PhraseSets::DeleteResult::Deleted);
        QCOMPARE(sets.deleteCategory(top), PhraseSets::DeleteResult::Deleted);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM JB_Type")).toInt(), 0);
    }
};

CLINIC_TEST(TermDictionaryTest)
#include "TermDictionaryTest.moc"
