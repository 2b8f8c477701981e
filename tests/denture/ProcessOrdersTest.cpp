/*
 * Checks the order logic directly on the database, without opening windows. The ProcessOrders
 * functions return a statement, that is SQL text with its bound values, and the tests run it in
 * one of two ways: ids() reads only the ids in the order listed, while open() loads a RecordSet
 * with the computed fields, such as amounts, names and due state. Where the due date matters, a
 * row filter from dueRows() narrows the opened set further. Time comes from the clock of TestEnv,
 * so the expected dates are fixed.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"

#include "OrderRows.h"
#include "denture/ProcessOrders.h"
#include "framework/RecordSet.h"

#include <QImage>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

using namespace OrderRows;
namespace PO = ProcessOrders;

// The orders' data without windows: amounts, the query statements, due dates,
// the term categories of the tooth chart, the chart's storage and the sums
// of the statistics chart.
class ProcessOrdersTest : public QObject {
    Q_OBJECT

    // The orders a statement lists, as a set over every computed field.
    static std::unique_ptr<RecordSet> open(TestEnv &env, const PO::Statement &s)
    {
        // The computed fields are declared before the set is opened. The lambda holds env by
        // reference and asks the clock when called, so env has to outlive the returned set.
        auto rs = std::make_unique<RecordSet>(env.context());
        PO::declareFields(*rs, [&env] { return env.clock.today(); });
        rs->setSql(s.sql, s.values);
        rs->open();
        return rs;
    }

    // Runs the bare statement and keeps its order. It relies on the ID being the first column
    // selected.
    static QList<qint64> ids(TestEnv &env, const PO::Statement &s)
    {
        QList<qint64> out;
        QSqlQuery q = env.db.query(s.sql, s.values);
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }

private slots:
    void amountsAreExactToTheFen_data()
    {
        QTest::addColumn<QVariant>("count");
        // QVariant rather than a number, so that a row can leave a value out altogether.
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("patientPrice");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("patient");
        QTest::addColumn<double>("profit");
        // Cost 2 x 150 = 300, patient 2 x 400 = 800, profit 800 - 300 = 500.
        QTest::newRow("2 x 150 / 400") << QVariant(2) << QVariant(150.0) << QVariant(400.0) << 300.0 << 800.0 << 500.0;
        // The profit may be negative: 250.5 - 380 = -129.5.
        QTest::newRow("patient price below cost") << QVariant(1) << QVariant(380.0) << QVariant(250.5) << 380.0 << 250.5 << -129.5;
        // In doubles 3 * 0.1 gives 0.30000000000000004 and 3 * 0.7 gives 2.0999999999999996.
        QTest::newRow("fen that binary floats miss") << QVariant(3) << QVariant(0.1) << QVariant(0.7) << 0.3 << 2.1 << 1.8;
        // A price of 100 is given but no count, so the cost is 0 and not 100.
        QTest::newRow("nothing given counts as 0") << QVariant() << QVariant(100.0) << QVariant() << 0.0 << 0.0 << 0.0;
        QTest::newRow("no prices") << QVariant(4) << QVariant() << QVariant() << 0.0 << 0.0 << 0.0;
    }
    void amountsAreExactToTheFen()
    {
        QFETCH(QVariant, count);
        QFETCH(QVariant, price);
        QFETCH(QVariant, patientPrice);
        QFETCH(double, cost);
        QFETCH(double, patient);
        QFETCH(double, profit);
        TestEnv env;
        // The null variants of the data rows are passed on as they are, so the computed fields
        // meet missing values.
        order(env.db, {{QStringLiteral("Process_Count"), count},
                       {QStringLiteral("Process_Price"), price},
                       {QStringLiteral("Process_PatientPrice"), patientPrice}});
        auto rs = open(env, PO::all());
        QCOMPARE(rs->rowCount(), 1);
        // Compared as the grid shows them and exactly: sums of these must not drift.
        QCOMPARE(rs->value(0, PO::kCostAmount).toDouble(), cost);
        QCOMPARE(rs->value(0, PO::kPatientAmount).toDouble(), patient);
        QCOMPARE(rs->value(0, PO::kProfit).toDouble(), profit);
    }

    void listsNamesLookedUpFromTheirIds()
    {
        TestEnv env;
        // Doctor and collector are both looked up among the doctors; two different people show
        // whether the two lookups are mixed up.
        const qint64 zhang = doctor(env.db, QStringLiteral("张华"), QStringLiteral("zh"));
        const qint64 li = doctor(env.db, QStringLiteral("李四"), QStringLiteral("ls"));
        QVariantMap v = priced(1, 100, 200);
        v.insert(QStringLiteral("Process_Patient"), patient(env.db, QStringLiteral("王芳"), QStringLiteral("wf")));
        v.insert(QStringLiteral("Process_Unit"), laboratory(env.db, QStringLiteral("华美义齿")));
        v.insert(QStringLiteral("Process_Medical"), zhang);
        v.insert(QStringLiteral("Process_TakeMan"), li);
        v.insert(QStringLiteral("Process_object"), object(env.db, QStringLiteral("烤瓷冠"), QStringLiteral("kcg")));
        v.insert(QStringLiteral("Process_Color"), shade(env.db, QStringLiteral("A2"), QStringLiteral("A2")));
        order(env.db, v);
        order(env.db, priced(1, 1, 1)); // nothing chosen: names stay empty
        auto rs = open(env, PO::all());
        // An order without a patient, laboratory or doctor has to stay in the list, so the lookups
        // must not drop rows that find nothing.
        QCOMPARE(rs->rowCount(), 2);
        // Newest first.
        QVERIFY(rs->value(0, PO::kPatientName).toString().isEmpty());
        // Row 1 is the older order, the one with every id filled in.
        const QStringList shown{rs->value(1, PO::kPatientName).toString(), rs->value(1, PO::kUnitName).toString(),
                                rs->value(1, PO::kDoctorName).toString(), rs->value(1, PO::kTakeManName).toString(),
                                rs->value(1, PO::kObjectName).toString(), rs->value(1, PO::kColorName).toString()};
        QCOMPARE(shown, (QStringList{QStringLiteral("王芳"), QStringLiteral("华美义齿"), QStringLiteral("张华"),
                                     QStringLiteral("李四"), QStringLiteral("烤瓷冠"), QStringLiteral("A2")}));
    }

    void instantSearchesMatchNameOrCodeAndBindTheText()
    {
        TestEnv env;
        const qint64 zhang = doctor(env.db, QStringLiteral("张华"), QStringLiteral("zh"));
        // The same code as the doctor above but in capitals, so a search for either spelling has
        // to find both.
        const qint64 zhao = doctor(env.db, QStringLiteral("赵红"), QStringLiteral("ZH"));
        const qint64 li = doctor(env.db, QStringLiteral("李四"), QStringLiteral("ls"));
        const qint64 crown = object(env.db, QStringLiteral("烤瓷冠"), QStringLiteral("kcg"));
        const qint64 bridge = object(env.db, QStringLiteral("全瓷桥"), QStringLiteral("qcq"));
        const qint64 a2 = shade(env.db, QStringLiteral("A2"), QStringLiteral("a2"));
        // The only shade with a percent sign. If % worked as a wildcard, a search for it would
        // find all three orders.
        const qint64 b1 = shade(env.db, QStringLiteral("B1 50%"), QStringLiteral("b1"));
        const qint64 wang = patient(env.db, QStringLiteral("王芳"), QStringLiteral("wf"));
        // A patient id of 0 stands for an order without a patient.
        auto add = [&](qint64 medical, qint64 takeMan, qint64 obj, qint64 colour, qint64 pat) {
            return order(env.db, {{QStringLiteral("Process_Medical"), medical}, {QStringLiteral("Process_TakeMan"), takeMan},
                                  {QStringLiteral("Process_object"), obj}, {QStringLiteral("Process_Color"), colour},
                                  {QStringLiteral("Process_Patient"), pat}});
        };
        // Each of the three doctors is the treating doctor in one order and the collector in
        // another, so a search in the wrong column gives a different list.
        const qint64 o1 = add(zhang, li, crown, a2, wang);
        const qint64 o2 = add(zhao, zhang, bridge, b1, 0);
        const qint64 o3 = add(li, zhao, crown, a2, 0);
        const Dialect &d = env.db.dialect();

        struct Case {
            const char *name;
            PO::Statement s;
            QList<qint64> expected; // newest first
        };
        // The parts searched for can stand anywhere in the name: 瓷桥 is found inside 全瓷桥. The last
        // case is empty text, which matches all three orders because each of them has a doctor.
        const QList<Case> cases{
            {"doctor by code, any case", PO::byDoctor(d, QStringLiteral("zh")), {o2, o1}},
            {"doctor by name", PO::byDoctor(d, QStringLiteral("李")), {o3}},
            {"collector", PO::byTakeMan(d, QStringLiteral("ZH")), {o3, o2}},
            {"object by code", PO::byObject(d, QStringLiteral("kc")), {o3, o1}},
            {"object by name", PO::byObject(d, QStringLiteral("瓷桥")), {o2}},
            {"shade with a percent sign", PO::byShade(d, QStringLiteral("50%")), {o2}},
            {"percent is no wildcard", PO::byShade(d, QStringLiteral("%")), {o2}},
            {"a quote is just text", PO::byDoctor(d, QStringLiteral("张'")), {}},
            {"patient by initials", PO::byPatientName(d, QStringLiteral("WF")), {o1}},
            {"patient by id", PO::byPatient(wang), {o1}},
            {"empty text lists every match", PO::byDoctor(d, QString()), {o3, o2, o1}},
        };
        // The case name goes into the failure message, since the cases share one test function.
        for (const Case &c : cases)
            QVERIFY2(ids(env, c.s) == c.expected, c.name);
    }

    void laboratoryAndDoctorInAMonth()
    {
        TestEnv env;
        const qint64 lab = laboratory(env.db, QStringLiteral("华美义齿"));
        const qint64 other = laboratory(env.db, QStringLiteral("精工义齿"));
        const qint64 doc = doctor(env.db, QStringLiteral("张华"), QStringLiteral("zh"));
        // The laboratory is a QVariant so that an order without one can be added.
        auto add = [&](const QVariant &unit, const QDateTime &at) {
            return order(env.db, {{QStringLiteral("Process_Unit"), unit}, {QStringLiteral("Process_Medical"), doc},
                                  {QStringLiteral("Process_Date"), at}});
        };
        // Just before May begins. Together with the orders at midnight on 1 June and in May 2012
        // it has to stay out, while midnight on 1 May and the evening of 31 May belong to the
        // month.
        add(lab, QDateTime(QDate(2011, 4, 30), QTime(23, 59)));
        const qint64 first = add(lab, QDateTime(QDate(2011, 5, 1), QTime(0, 0)));
        const qint64 last = add(lab, QDateTime(QDate(2011, 5, 31), QTime(18, 30)));
        add(lab, QDateTime(QDate(2011, 6, 1), QTime(0, 0)));
        add(lab, QDateTime(QDate(2012, 5, 10), QTime(0, 0)));
        const qint64 otherLab = add(other, QDateTime(QDate(2011, 5, 15), QTime(0, 0)));
        const qint64 noLab = add(QVariant(), QDateTime(QDate(2011, 5, 16), QTime(0, 0)));

        QCOMPARE(ids(env, PO::byUnitInMonth(lab, 2011, 5)), (QList<qint64>{last, first}));
        QCOMPARE(ids(env, PO::byUnitInMonth(other, 2011, 5)), QList<qint64>{otherLab});
        // Newest first means last entered first, not latest date: the order of 16 May comes before
        // the one of 31 May because it was added later. The doctor's list also includes orders of
        // other laboratories and of none.
        QCOMPARE(ids(env, PO::byDoctorInMonth(doc, 2011, 5)), (QList<qint64>{noLab, otherLab, last, first}));
        // December, where the month ends with the year; this laboratory has no order in it.
        QCOMPARE(ids(env, PO::byUnitInMonth(lab, 2011, 12)), QList<qint64>{});
        // 2011 and 2012 come from the orders. 2024 has no order and is listed because it was
        // passed in.
        QCOMPARE(PO::orderYears(env.db, 2024), (QList<int>{2011, 2012, 2024}));
    }

    void dateRangeHoldsBothWholeDays()
    {
        TestEnv env;
        auto add = [&](const QDateTime &at) { return order(env.db, {{QStringLiteral("Process_Date"), at}}); };
        // One hour before the range starts.
        add(QDateTime(QDate(2024, 2, 29), QTime(23, 0)));
        const qint64 a = add(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        const qint64 b = add(QDateTime(QDate(2024, 3, 5), QTime(16, 45)));
        add(QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
        // The last day counts in full, so 16:45 on 5 March is included and midnight on 6 March is
        // not.
        QCOMPARE(ids(env, PO::byDates(QDate(2024, 3, 1), QDate(2024, 3, 5))), (QList<qint64>{b, a}));
    }

    void dueAndOverdueFollowTheClock_data()
    {
        QTest::addColumn<QDate>("date");
        // A null QVariant means that no number of days was entered, and an invalid QDate in the
        // other columns that the date is missing.
        QTest::addColumn<QVariant>("days");
        QTest::addColumn<QDate>("finished");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QString>("state");
        // Today is Tuesday 2024-03-05; the week ends on Sunday 03-10.
        QTest::newRow("due yesterday, across 29 February") << QDate(2024, 2, 25) << QVariant(8) << QDate() << QDate(2024, 3, 4) << QStringLiteral("已超期");
        // 2024 is a leap year: 25 February plus 9 days is 5 March.
        QTest::newRow("due today") << QDate(2024, 2, 25) << QVariant(9) << QDate() << QDate(2024, 3, 5) << QStringLiteral("本周到期");
        QTest::newRow("due on Sunday") << QDate(2024, 3, 1) << QVariant(9) << QDate() << QDate(2024, 3, 10) << QStringLiteral("本周到期");
        // One day more than the case before, 11 March, falls into the next week, so the order gets
        // no mark.
        QTest::newRow("due next Monday") << QDate(2024, 3, 1) << QVariant(10) << QDate() << QDate(2024, 3, 11) << QString();
        // Finished takes precedence over overdue, although the due date of 8 January is long past.
        QTest::newRow("late but finished") << QDate(2024, 1, 1) << QVariant(7) << QDate(2024, 3, 1) << QDate(2024, 1, 8) << QStringLiteral("已完工");
        // The finish date of 8 March is still ahead on 5 March, so the order counts as unfinished
        // and stays overdue.
        QTest::newRow("finishing later is not finished") << QDate(2024, 1, 1) << QVariant(7) << QDate(2024, 3, 8) << QDate(2024, 1, 8) << QStringLiteral("已超期");
        // Missing days count as 0.
        QTest::newRow("no days: due on the order day") << QDate(2024, 3, 4) << QVariant() << QDate() << QDate(2024, 3, 4) << QStringLiteral("已超期");
        // Without an order date there is neither a due date nor a state.
        QTest::newRow("no order date") << QDate() << QVariant(5) << QDate() << QDate() << QString();
    }
    void dueAndOverdueFollowTheClock()
    {
        QFETCH(QDate, date);
        QFETCH(QVariant, days);
        QFETCH(QDate, finished);
        QFETCH(QDate, due);
        QFETCH(QString, state);
        TestEnv env; // its clock: 2024-03-05 10:30
        // An invalid date is turned into a null variant, so the column gets no value at all.
        order(env.db, {{QStringLiteral("Process_Date"), date.isValid() ? QVariant(date) : QVariant()},
                       {QStringLiteral("Process_Days"), days},
                       {QStringLiteral("Process_FinishDate"), finished.isValid() ? QVariant(finished) : QVariant()}});
        auto rs = open(env, PO::all());
        QCOMPARE(rs->value(0, PO::kDueDate).toDateTime().date(), due);
        QCOMPARE(rs->value(0, PO::kDueState).toString(), state);

        // The due list: the statement narrows, the rows decide; it holds exactly the marked orders.
        auto listed = open(env, PO::unfinishedUpTo(env.clock.today()));
        // The filter works on the computed due dates of the opened set, so the set has to be open
        // before dueRows() is called.
        listed->setRowFilter(PO::dueRows(*listed, env.clock.today()));
        // The underscore keeps the flag apart from the fetched date due. Only these two states
        // belong in the list; finished and unmarked orders do not.
        const bool due_ = state == QStringLiteral("已超期") || state == QStringLiteral("本周到期");
        QCOMPARE(listed->rowCount(), due_ ? 1 : 0);
    }

    void dueListPutsTheMostOverdueFirst()
    {
        TestEnv env;
        // Due on 8 March, 4 February and 2 March. The expected order by due date matches neither
        // the order of entry nor its reverse.
        const qint64 soon = order(env.db, {{QStringLiteral("Process_Date"), QDate(2024, 3, 5)}, {QStringLiteral("Process_Days"), 3}});
        const qint64 late = order(env.db, {{QStringLiteral("Process_Date"), QDate(2024, 2, 1)}, {QStringLiteral("Process_Days"), 3}});
        const qint64 lately = order(env.db, {{QStringLiteral("Process_Date"), QDate(2024, 3, 1)}, {QStringLiteral("Process_Days"), 1}});
        auto rs = open(env, PO::unfinishedUpTo(env.clock.today()));
        rs->setRowFilter(PO::dueRows(*rs, env.clock.today()));
        QList<qint64> shown;
        // With the filter set, rowCount() and the row numbers refer to the rows shown, so this
        // reads the list in display order.
        for (int r = 0; r < rs->rowCount(); ++r)
            shown << rs->value(r, QStringLiteral("ID")).toLongLong();
        QCOMPARE(shown, (QList<qint64>{late, lately, soon}));
    }

    void aCategoryListsTheTermsOfEveryLevelBelowIt()
    {
        TestEnv env;
        // A parent of 0 marks a category at the top level.
        auto category = [&](const QString &name, qint64 parent) {
            return env.db.insertRow(QStringLiteral("Oral_Description_Type"),
                                    {{QStringLiteral("Shop_TypeName"), name}, {QStringLiteral("Shop_TypeParentID"), parent}});
        };
        auto term = [&](const QString &text, qint64 type) {
            env.db.insertRow(QStringLiteral("zy_Description"), {{QStringLiteral("type_id"), type}, {QStringLiteral("type_Description"), text}});
        };
        // The tree has three top categories. 修复 contains 固定修复 and 活动修复, and 冠 lies one level
        // deeper below 固定修复.
        const qint64 all = category(QStringLiteral("全部"), 0);
        const qint64 repair = category(QStringLiteral("修复"), 0);
        const qint64 fixed = category(QStringLiteral("固定修复"), repair);
        const qint64 crowns = category(QStringLiteral("冠"), fixed);
        const qint64 removable = category(QStringLiteral("活动修复"), repair);
        const qint64 other = category(QStringLiteral("牙周"), 0);
        term(QStringLiteral("修复体"), repair);
        term(QStringLiteral("固定桥"), fixed);
        term(QStringLiteral("全冠"), crowns);
        term(QStringLiteral("局部义齿"), removable);
        term(QStringLiteral("洁治"), other);
        // The same categories as stored above, as rows of id, parent and name; termsOf() takes the
        // tree from this list.
        const QList<TypeTreeRow> tree{{all, 0, QStringLiteral("全部")},         {repair, 0, QStringLiteral("修复")},
                                      {other, 0, QStringLiteral("牙周")},       {fixed, repair, QStringLiteral("固定修复")},
                                      {removable, repair, QStringLiteral("活动修复")}, {crowns, fixed, QStringLiteral("冠")}};
        auto listed = [&](qint64 id, const QString &name) {
            const PO::Statement s = PO::termsOf(id, name, tree);
            QStringList out;
            QSqlQuery q = env.db.query(s.sql, s.values);
            while (q.next())
                out << q.value(QStringLiteral("type_Description")).toString();
            // Sorted because only the set of terms matters here, not the order of the statement.
            out.sort();
            return out;
        };
        // Sorts the expected terms in the same way, so nobody has to put Chinese texts into code
        // point order by hand.
        auto sorted = [](QStringList l) {
            l.sort();
            return l;
        };
        // Its own term, those of both children and the one of the grandchild 冠, but not 洁治 from
        // 牙周.
        QCOMPARE(listed(repair, QStringLiteral("修复")),
                 sorted({QStringLiteral("修复体"), QStringLiteral("全冠"), QStringLiteral("固定桥"), QStringLiteral("局部义齿")}));
        QCOMPARE(listed(fixed, QStringLiteral("固定修复")), sorted({QStringLiteral("全冠"), QStringLiteral("固定桥")}));
        QCOMPARE(listed(crowns, QStringLiteral("冠")), QStringList{QStringLiteral("全冠")});
        // 全部 has neither children nor terms of its own, yet it has to list all five terms.
        QCOMPARE(listed(all, QStringLiteral("全部")).size(), 5);
        // A loop in the stored tree ends the walk instead of hanging it.
        const QList<TypeTreeRow> loop{{1, 2, QStringLiteral("a")}, {2, 1, QStringLiteral("b")}};
        // Category 1 has 2 below it, and 2 has 1 again. Since 1 is already in the list, the walk
        // ends with both ids once.
        QCOMPARE(PO::categoryAndBelow(1, loop), (QList<qint64>{1, 2}));
    }

    void chartKeepsTextAndSymbolsThroughTheStore()
    {
        TestEnv env;
        QTextDocument doc;
        QImage symbol(60, 30, QImage::Format_ARGB32);
        symbol.fill(Qt::red);
        // The image exists only as a resource of this document, under the name that the image
        // format refers to below.
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("tooth")), symbol);
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("右上 "));
        QTextImageFormat f;
        f.setName(QStringLiteral("tooth"));
        c.insertImage(f);
        c.insertText(QStringLiteral(" 烤瓷冠"));
        const qint64 id = order(env.db, {{QStringLiteral("Process_ToothPosition"), PO::storeChart(doc)}});

        // A fresh document without the tooth resource, so the symbol can only come from the stored
        // value.
        QTextDocument back;
        PO::loadChart(back, env.db.scalar(QStringLiteral("SELECT Process_ToothPosition FROM Oral_Process WHERE ID = ?"), {id}));
        // In plain text an image is the object replacement character. Removing it leaves the two
        // blanks that stood on either side of the symbol.
        QCOMPARE(back.toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("右上  烤瓷冠"));
        // The stored value is whole on its own: storing what was read gives the same.
        QCOMPARE(PO::storeChart(back), PO::storeChart(doc));
        // The symbol is embedded as PNG data and does not refer to a resource by name.
        QVERIFY(PO::storeChart(doc).toByteArray().contains("data:image/png;base64,"));

        // What older installations stored: RTF bytes, and plain text.
        QTextDocument old;
        // The font table and the bold switches must not show up as text; trimmed() takes off the
        // paragraph end.
        PO::loadChart(old, QByteArray("{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\f0 46 \\b crown\\b0\\par}"));
        QCOMPARE(old.toPlainText().trimmed(), QStringLiteral("46 crown"));
        // Bytes that do not start like RTF are read as plain text.
        PO::loadChart(old, QByteArray("门牙"));
        QCOMPARE(old.toPlainText(), QStringLiteral("门牙"));
        // An empty chart is stored as null and not as an empty page of markup.
        QVERIFY(PO::storeChart(QTextDocument()).isNull());
    }

    void chartSumsFollowTheRowsShown()
    {
        TestEnv env;
        const qint64 a = laboratory(env.db, QStringLiteral("华美义齿"));
        const qint64 b = laboratory(env.db, QStringLiteral("精工义齿"));
        // The unit can be null, which gives an order without a laboratory.
        auto add = [&](const QVariant &unit, int count, double price, double patientPrice) {
            QVariantMap v = priced(count, price, patientPrice);
            v.insert(QStringLiteral("Process_Unit"), unit);
            order(env.db, v);
        };
        add(a, 2, 150, 400);     // +500
        add(a, 1, 0.1, 0.3);     // +0.2
        add(b, 1, 300, 250);     // -50
        add(QVariant(), 3, 10, 20); // +30, no laboratory
        auto rs = open(env, PO::all());
        QList<PO::GroupSum> sums = PO::sumsBy(*rs, PO::kUnitName, PO::kProfit);
        QCOMPARE(sums.size(), 3);
        QCOMPARE(sums.at(0).label, QStringLiteral("华美义齿"));
        // Sums are whole numbers of fen: 500.00 + 0.20 is 50020, from two orders.
        QCOMPARE(sums.at(0).fen, 50020);
        QCOMPARE(sums.at(0).rows, 2);
        // Orders without a laboratory form a group of their own with this label. The groups come
        // largest first: 500.20, 30.00, -50.00.
        QCOMPARE(sums.at(1).label, QStringLiteral("(空)"));
        QCOMPARE(sums.at(1).fen, 3000);
        QCOMPARE(sums.at(2).fen, -5000);
        // Rows the set does not show are not summed.
        rs->setRowFilter({3});
        // The set lists the newest order first, so row 3 is the first one added, and its profit of
        // 500 is all that remains.
        sums = PO::sumsBy(*rs, PO::kUnitName, PO::kProfit);
        QCOMPARE(sums.size(), 1);
        QCOMPARE(sums.at(0).fen, 50000);
    }
};

// The moc include has to follow, as the class with Q_OBJECT is defined in this source file.
CLINIC_TEST(ProcessOrdersTest)
#include "ProcessOrdersTest.moc"
