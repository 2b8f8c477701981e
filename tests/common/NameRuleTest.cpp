/*
 * Checks the rule that decides whether a catalogue row may take a name and which short code goes
 * with it. A NameRule is built from a table, a name column and a code column, plus two options:
 * how renames are treated and when the code is made anew. Name checks run against rows stored in a
 * test database, while the code cases need only the name, the present code and two flags. The last
 * test covers the constructor, which turns away tables and columns it doesn't know.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"
#include "support/Builders.h"

#include "common/NameRule.h"

#include <QTest>
#include <stdexcept>

// QTest::addColumn and QFETCH carry values by meta type, so the enums used as columns are declared
// here, outside any class.
Q_DECLARE_METATYPE(NameRule::Verdict)
Q_DECLARE_METATYPE(NameRule::Renames)
Q_DECLARE_METATYPE(NameRule::Code)

// The one rule every name-keyed catalogue follows, on the store.
class NameRuleTest : public QObject {
    Q_OBJECT

    static NameRule charges(NameRule::Renames renames = NameRule::Renames::Allowed,
                            NameRule::Code code = NameRule::Code::NameChanged)
    {
        // The defaults let a test name only the option it's about; table and columns stay the
        // same.
        return {QStringLiteral("Oral_ChargeItem"), QStringLiteral("Charge_Name"), QStringLiteral("Charge_sp"), renames, code};
    }

private slots:
    void namesAreRequiredAndUnique_data()
    {
        QTest::addColumn<NameRule::Renames>("renames");
        QTest::addColumn<int>("row"); // index into the stored names of the row changed; -1 a new row
        QTest::addColumn<QString>("name");
        QTest::addColumn<NameRule::Verdict>("verdict");
        using R = NameRule::Renames;
        using V = NameRule::Verdict;
        QTest::newRow("new: empty") << R::Allowed << -1 << "" << V::NoName;
        QTest::newRow("new: blanks only") << R::Allowed << -1 << "  \t" << V::NoName;
        QTest::newRow("rename: blanks only") << R::Checked << 0 << " " << V::NoName;
        QTest::newRow("new: same name") << R::Allowed << -1 << "根管治疗" << V::Duplicate;
        QTest::newRow("new: containing a name") << R::Allowed << -1 << "根管治疗(后牙)" << V::Ok;
        // The trailing blank makes this a different name: a name of blanks is refused, but others
        // are compared as typed, without trimming.
        QTest::newRow("new: other spacing") << R::Allowed << -1 << "根管治疗 " << V::Ok;
        QTest::newRow("new: quote, % and _ exactly") << R::Allowed << -1 << "O'Brien 50%_x" << V::Duplicate;
        QTest::newRow("new: _ is no wildcard") << R::Allowed << -1 << "O'Brien 50%_y" << V::Ok;
        QTest::newRow("new: % is no wildcard") << R::Allowed << -1 << "O'Brien %" << V::Ok;
        QTest::newRow("new: injection is a name") << R::Allowed << -1 << "' OR '1'='1" << V::Ok;
        // Row 1 is 洁牙 and takes the name of row 0. With Renames::Allowed a stored row isn't
        // compared with the others; with Checked, the next case, the same change is a duplicate.
        QTest::newRow("rename allowed onto another") << R::Allowed << 1 << "根管治疗" << V::Ok;
        QTest::newRow("rename checked onto another") << R::Checked << 1 << "根管治疗" << V::Duplicate;
        // The row's own stored name doesn't count against it, otherwise saving a row with its name
        // unchanged would fail.
        QTest::newRow("rename checked keeps its own") << R::Checked << 0 << "根管治疗" << V::Ok;
        QTest::newRow("rename checked to a new name") << R::Checked << 0 << "洁牙2" << V::Ok;
    }

    void namesAreRequiredAndUnique()
    {
        QFETCH(NameRule::Renames, renames);
        QFETCH(int, row);
        QFETCH(QString, name);
        QFETCH(NameRule::Verdict, verdict);
        TestEnv env;
        QList<qint64> ids;
        // The order matters: the row column of the data is an index into these ids.
        for (const QString &n : {QStringLiteral("根管治疗"), QStringLiteral("洁牙"), QStringLiteral("O'Brien 50%_x")})
            ids << env.db.insertRow(QStringLiteral("Oral_ChargeItem"), {{QStringLiteral("Charge_Name"), n}});
        const NameRule rule = charges(renames);
        QCOMPARE(rule.check(env.db, name, row < 0 ? -1 : ids.at(row)), verdict);
        // check() only judges. The count of 3 shows that no case, the SQL-like name included,
        // added or removed a row.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_ChargeItem")).toInt(), 3);
    }

    void takenExceptOneRow()
    {
        TestEnv env;
        const qint64 a = addDoctor(env.db, QStringLiteral("张伟"));
        const NameRule rule{QStringLiteral("Oral_Medical"), QStringLiteral("Medical_Name"), QStringLiteral("Medical_sp")};
        QVERIFY(rule.taken(env.db, QStringLiteral("张伟")));
        // Leaving out the row that holds the name frees it, which is how a row can keep its own
        // name.
        QVERIFY(!rule.taken(env.db, QStringLiteral("张伟"), a));
        // A mere prefix of a stored name isn't taken.
        QVERIFY(!rule.taken(env.db, QStringLiteral("张")));
        // The width belongs to the code column of the table: 20 here, 10 for Oral_Color in the
        // last test.
        QCOMPARE(rule.codeWidth(), 20);
    }

    void codeFollowsTheName_data()
    {
        // The flags say whether the name was changed and whether this is a save rather than
        // leaving the field. With made false, codeFor returns no value and the present code stays;
        // made true with an empty result means the code is to be cleared.
        QTest::addColumn<NameRule::Code>("rule");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("result");
        using C = NameRule::Code;
        // Leaving the name field.
        QTest::newRow("always: replaces a typed code") << C::Always << "张强" << "XX" << false << false << true << "ZQ";
        QTest::newRow("always: empty name clears") << C::Always << "" << "ZQ" << true << false << true << "";
        QTest::newRow("changed: name changed") << C::NameChanged << "张强" << "XX" << true << false << true << "ZQ";
        QTest::newRow("changed: typed code stays") << C::NameChanged << "张强" << "XX" << false << false << false << "";
        // An empty code is filled though the name wasn't changed, and the blanks around the name
        // don't reach the code.
        QTest::newRow("changed: empty code filled") << C::NameChanged << " 张强 " << "" << false << false << true << "ZQ";
        QTest::newRow("changed: name emptied") << C::NameChanged << "" << "ZQ" << true << false << true << "";
        QTest::newRow("empty: typed code kept") << C::WhenEmpty << "王小芳" << "WF" << true << false << false << "";
        // A code of blanks counts as empty.
        QTest::newRow("empty: blank code filled") << C::WhenEmpty << "王小芳" << "  " << true << false << true << "WXF";
        QTest::newRow("no name, no code") << C::WhenEmpty << "  " << "" << true << false << false << "";
        // Saving, maybe without the field ever being left.
        QTest::newRow("save always: unchanged keeps") << C::Always << "张强" << "XX" << false << true << false << "";
        // On saving, Always replaces a code only if the name changed or the code is empty. The
        // case before this one keeps XX, though leaving the field with the same input would give
        // ZQ.
        QTest::newRow("save always: changed") << C::Always << "李四" << "ZQ" << true << true << true << "LS";
        QTest::newRow("save always: empty code") << C::Always << "李四" << "" << false << true << true << "LS";
        QTest::newRow("save changed: typed code stays") << C::NameChanged << "张强" << "XX" << false << true << false << "";
        QTest::newRow("save empty: filled") << C::WhenEmpty << "李四" << "" << true << true << true << "LS";
        // The code column holds ten characters.
        QTest::newRow("cut to the column") << C::NameChanged << "一二三四五六七八九十百千" << "" << true << false << true
                                           << "YESSWLQBJS";
        // Latin letters, digits and the blank between the words pass through unchanged; only the
        // Chinese characters turn into initials.
        QTest::newRow("latin and digits") << C::NameChanged << "3M 树脂" << "" << true << false << true << "3M SZ";
    }

    void codeFollowsTheName()
    {
        QFETCH(NameRule::Code, rule);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(bool, changed);
        QFETCH(bool, saving);
        QFETCH(bool, made);
        QFETCH(QString, result);
        const std::optional<QString> got = charges(NameRule::Renames::Allowed, rule).codeFor(name, code, changed, saving);
        // On a mismatch QCOMPARE leaves the function, so the dereference below is reached only
        // when there's a value.
        QCOMPARE(got.has_value(), made);
        if (made)
            QCOMPARE(*got, result);
    }

    void onlyKnownTablesAndColumns()
    {
        // Table and column names can't be bound as SQL values, so each of the three is checked on
        // construction. These cases spoil one at a time: the table, the name column, then the code
        // column.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 NameRule(QStringLiteral("Oral_Color; DROP TABLE x"), QStringLiteral("Color_Name"), QStringLiteral("Color_Sp")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 NameRule(QStringLiteral("Oral_Color"), QStringLiteral("Color_Name = Color_Name or 1"), QStringLiteral("Color_Sp")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 NameRule(QStringLiteral("Oral_Color"), QStringLiteral("Color_Name"), QStringLiteral("nope")));
        // Case as the store sees it: names are looked up ignoring case.
        QCOMPARE(NameRule(QStringLiteral("oral_color"), QStringLiteral("color_name"), QStringLiteral("COLOR_SP")).codeWidth(), 10);
    }
};

CLINIC_TEST(NameRuleTest)
#include "NameRuleTest.moc"
