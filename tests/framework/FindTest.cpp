/*
 * Fills a fresh test database, opens a list window on it, sets the find panel's fields and
 * compares the rows left in ADOQueryMaster with the expected ones. One test runs from a table of
 * label, operator, value and expected names; the other two step through joined conditions and
 * through input that the search turns down. Conditions are set first, then the find runs, then the
 * rows and the prompter's messages are read. Rows are compared in order as well as content, so the
 * expected lists follow the order of insertion.
 */
#include "support/TestMain.h"
#include "support/Builders.h"
#include "TestWindows.h"

#include <QRadioButton>
#include <QPushButton>
#include <QTest>

using namespace WindowDriver;

// The find panel of the list windows over both engines: every operator on
// text, number and date fields, a join, awkward characters, and refusals.
class FindTest : public QObject {
    Q_OBJECT

    static void addItem(TestEnv &env, const QString &name, double price, const QDate &day)
    {
        env.db.insertRow(QStringLiteral("Oral_ChargeItem"), {{QStringLiteral("Charge_Name"), name},
                                                             {QStringLiteral("Charge_Price"), price},
                                                             {QStringLiteral("Charge_Unit"), QStringLiteral("次")},
                                                             {QStringLiteral("CREATEDATE"), day}});
    }

    // The expected lists and the count of 6 in the tests rest on these rows and their order. Three
    // names hold 牙, one holds a percent sign, one a quote, one mixes Latin and Chinese, none has
    // an underscore, and two items share 5 March 2024. A new row here means going through the
    // whole operator table again.
    static void fillItems(TestEnv &env)
    {
        addItem(env, QStringLiteral("洗牙"), 100, QDate(2024, 1, 10));
        addItem(env, QStringLiteral("补牙"), 150.5, QDate(2024, 2, 20));
        addItem(env, QStringLiteral("拔牙"), 200, QDate(2024, 3, 5));
        addItem(env, QStringLiteral("Fluoride 涂氟"), 80, QDate(2024, 3, 5));
        addItem(env, QStringLiteral("50%折扣项"), 0.5, QDate(2024, 4, 1));
        addItem(env, QStringLiteral("O'Brien套餐"), 300, QDate(2024, 4, 2));
    }

    // Fills the first or the second line of the panel as a user would, choosing the field by its
    // visible label and not by its column name.
    static void setCondition(FindPanel *p, bool second, const QString &label, const QString &op, const QString &value)
    {
        QComboBox *field = second ? p->ComboBox1 : p->rzCBFields;
        field->setCurrentIndex(field->findText(label));
        // findText gives -1 for an unknown label, which leaves the box with no choice; the check
        // then reports the label that was missing instead of a puzzling result later.
        QVERIFY2(field->currentIndex() >= 0, qPrintable(label));
        (second ? p->ComboBox2 : p->rzCBGX)->setCurrentText(op);
        (second ? p->RzEdit1 : p->rzEdValue)->setText(value);
    }

private slots:
    void operators_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        const QString name = QStringLiteral("收费项目名称"), price = QStringLiteral("单价"), day = QStringLiteral("建立日期");
        // The names are narrow literals, so they are decoded as UTF-8 here; the plain literals
        // streamed into the rows below are decoded the same way by QtTest.
        auto rows = [](std::initializer_list<const char *> l) {
            QStringList out;
            for (const char *s : l)
                out << QString::fromUtf8(s);
            return out;
        };
        QTest::newRow("text contains, blanks trimmed") << name << "包含" << " 牙 " << rows({"洗牙", "补牙", "拔牙"});
        QTest::newRow("text starts, any case") << name << "开头" << "fLUOR" << rows({"Fluoride 涂氟"});
        QTest::newRow("text ends") << name << "结尾" << "涂氟" << rows({"Fluoride 涂氟"});
        QTest::newRow("text equals, any case") << name << "=" << "fluoride 涂氟" << rows({"Fluoride 涂氟"});
        // As a wildcard the percent sign would match all six names; as a character it is in one.
        QTest::newRow("text percent is a character") << name << "包含" << "%" << rows({"50%折扣项"});
        // The same trap with the one-character wildcard: taken as a pattern it would find all six,
        // taken literally it finds none.
        QTest::newRow("text underscore is a character") << name << "包含" << "_" << QStringList();
        QTest::newRow("text quote") << name << "包含" << "o'b" << rows({"O'Brien套餐"});
        // The value mixes an ASCII comma with a full-width one, and both must split the list;
        // otherwise 补牙 or 拔牙 would stay in the result.
        QTest::newRow("text not in list") << name << "不在这个范围" << "洗牙,补牙，拔牙"
                                          << rows({"Fluoride 涂氟", "50%折扣项", "O'Brien套餐"});
        QTest::newRow("number equals") << price << "=" << "150.5" << rows({"补牙"});
        // The bound lies just under 150.5, so a comparison that dropped the fraction would lose
        // 补牙.
        QTest::newRow("number greater") << price << ">" << "150" << rows({"补牙", "拔牙", "O'Brien套餐"});
        // The item priced at exactly 100 is left out here and comes back in the "at most" row.
        QTest::newRow("number less") << price << "<" << "100" << rows({"Fluoride 涂氟", "50%折扣项"});
        QTest::newRow("number at least") << price << ">=" << "200" << rows({"拔牙", "O'Brien套餐"});
        QTest::newRow("number at most") << price << "<=" << "100" << rows({"洗牙", "Fluoride 涂氟", "50%折扣项"});
        QTest::newRow("number starts compares equal") << price << "开头" << "200" << rows({"拔牙"});
        // Text operators on a number field turn into equality, and the blanks around 80 are
        // dropped before the value is read as a number.
        QTest::newRow("number contains compares equal") << price << "包含" << " 80 " << rows({"Fluoride 涂氟"});
        QTest::newRow("number not in list") << price << "不在这个范围" << "100, 200, 300"
                                            << rows({"补牙", "Fluoride 涂氟", "50%折扣项"});
        QTest::newRow("date equals the day") << day << "=" << "2024-03-05" << rows({"拔牙", "Fluoride 涂氟"});
        // Slashes and a month and day without leading zeros are accepted. Both items of 5 March
        // must stay out, so the comparison starts after that day.
        QTest::newRow("date after") << day << ">" << "2024/3/5" << rows({"50%折扣项", "O'Brien套餐"});
        QTest::newRow("date before") << day << "<" << "2024-02-20" << rows({"洗牙"});
        QTest::newRow("date from") << day << ">=" << "2024-04-01" << rows({"50%折扣项", "O'Brien套餐"});
        // Eight digits without separators are a date too, and the item of 20 February itself is
        // included.
        QTest::newRow("date until") << day << "<=" << "20240220" << rows({"洗牙", "补牙"});
        // The text operators see a date as year-month-day with leading zeros, so part of it can be
        // searched: "2024-03" finds a month, and "-02" at the end finds 2 April but not 20
        // February.
        QTest::newRow("date contains month") << day << "包含" << "2024-03" << rows({"拔牙", "Fluoride 涂氟"});
        QTest::newRow("date starts") << day << "开头" << "2024-01" << rows({"洗牙"});
        QTest::newRow("date ends") << day << "结尾" << "-02" << rows({"O'Brien套餐"});
        QTest::newRow("date not in") << day << "不在这个范围" << "2024-03-05,2024-04-01"
                                     << rows({"洗牙", "补牙", "O'Brien套餐"});
    }

    void operators()
    {
        QFETCH(QString, label);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        // Each data row gets its own environment, so no condition or message is carried over from
        // the row before.
        TestEnv env;
        fillItems(env);
        auto w = openWindow<TestItemList>(env);
        QVERIFY(w);
        w->findClicked();
        setCondition(w->rpFind, false, label, op, value);
        QTest::mouseClick(w->rpFind->btnFind, Qt::LeftButton);
        // Checked before the rows, so a refused search shows its message in the failure rather
        // than just a wrong list.
        QCOMPARE(env.prompter.texts_(), QStringList());
        QCOMPARE(columnValues(w->ADOQueryMaster, QStringLiteral("Charge_Name")), found);
        // Show all brings the whole list back.
        QTest::mouseClick(w->rpFind->btnShowAll, Qt::LeftButton);
        QCOMPARE(w->ADOQueryMaster->rowCount(), 6);
    }

    void twoConditionsAndAJoin()
    {
        TestEnv env;
        const qint64 zhang = addDoctor(env.db, QStringLiteral("张医生"));
        const qint64 li = addDoctor(env.db, QStringLiteral("李医生"));
        // The doctor is stored in the patient as an id; the doctor's name reaches the list through
        // the join.
        auto patient = [&](const char *name, qint64 doctor, const QDate &first) {
            addPatient(env.db, QString::fromUtf8(name), {{QStringLiteral("hz_Medical"), doctor},
                                                              {QStringLiteral("hz_firstDate"), first}});
        };
        patient("王一", zhang, QDate(2024, 1, 3));
        patient("王二", li, QDate(2024, 2, 3));
        patient("赵三", zhang, QDate(2024, 3, 3));
        auto w = openWindow<TestPatientList>(env);
        QVERIFY(w);
        // Two fields with one label are told apart in the lists by their names.
        QVERIFY(w->findLabels().contains(QStringLiteral("医生 (hz_Medical)"), Qt::CaseInsensitive));
        QVERIFY(w->findLabels().contains(QStringLiteral("医生 (doctor)"), Qt::CaseInsensitive));
        // With the id column renamed, 医生 belongs to the joined name column alone, and after the
        // refresh it is listed without a field name in brackets.
        w->ADOQueryMaster->setFieldLabel(QStringLiteral("hz_Medical"), QStringLiteral("医生编号"));
        w->refreshClicked();
        QVERIFY(w->findLabels().contains(QStringLiteral("医生")));
        // A column that exists only in the join.
        setCondition(w->rpFind, false, QStringLiteral("医生"), QStringLiteral("开头"), QStringLiteral("张"));
        w->runFind();
        QCOMPARE(columnValues(w->ADOQueryMaster, QStringLiteral("hz_Name")), (QStringList{QStringLiteral("王一"), QStringLiteral("赵三")}));

        // The first condition stays as it was set. Doctor 张 gives 王一 and 赵三, and the name with 王
        // narrows that to 王一.
        w->rpFind->rbAnd->setChecked(true);
        setCondition(w->rpFind, true, QStringLiteral("姓名"), QStringLiteral("包含"), QStringLiteral("王"));
        w->runFind();
        QCOMPARE(columnValues(w->ADOQueryMaster, QStringLiteral("hz_Name")), QStringList{QStringLiteral("王一")});

        // The second condition is replaced: first visits from 1 February give 王二 and 赵三, and
        // doctor 张 adds 王一, so the list is whole again.
        w->rpFind->rbOr->setChecked(true);
        setCondition(w->rpFind, true, QStringLiteral("初诊时间"), QStringLiteral(">="), QStringLiteral("2024-02-01"));
        w->runFind();
        QCOMPARE(columnValues(w->ADOQueryMaster, QStringLiteral("hz_Name")),
                 (QStringList{QStringLiteral("王一"), QStringLiteral("王二"), QStringLiteral("赵三")}));
        QVERIFY(env.prompter.log.isEmpty());
    }

    void incompleteConditionsAreRefused()
    {
        TestEnv env;
        fillItems(env);
        auto w = openWindow<TestItemList>(env);
        // Nothing has been chosen yet, so the answer is a warning about the incomplete condition,
        // which differs from the find error tested below.
        w->runFind();
        QCOMPARE(env.prompter.last(), TfmBaseChildBrowse::kFindIncomplete);
        QCOMPARE(env.prompter.log.last().kind, ScriptedPrompter::Kind::Warn);

        // "并且" with nothing chosen for the second condition: the find error, and the list stays.
        setCondition(w->rpFind, false, QStringLiteral("收费项目名称"), QStringLiteral("包含"), QStringLiteral("牙"));
        w->rpFind->rbAnd->setChecked(true);
        env.prompter.clear();
        w->runFind();
        QCOMPARE(env.prompter.log.size(), 1);
        QVERIFY(env.prompter.last().startsWith(TfmBaseChildBrowse::kFindError));
        // The first condition alone would leave three rows; six show that it was not applied by
        // itself.
        QCOMPARE(w->ADOQueryMaster->rowCount(), 6);

        // A value that is no number for a number field.
        w->rpFind->rbNone->setChecked(true);
        // The joining choice is back to none, so the word in the number field is the one cause
        // left for the error.
        setCondition(w->rpFind, false, QStringLiteral("单价"), QStringLiteral(">"), QStringLiteral("很多"));
        env.prompter.clear();
        w->runFind();
        QVERIFY(env.prompter.last().startsWith(TfmBaseChildBrowse::kFindError));
        QCOMPARE(w->ADOQueryMaster->rowCount(), 6);
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included after the class
// definition.
CLINIC_TEST(FindTest)
#include "FindTest.moc"
