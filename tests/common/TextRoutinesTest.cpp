/*
 * Checks the small text helpers: amounts in Chinese capitals, pinyin initials, splitting, padding,
 * dates, ages and the reading of rights strings. Most tests are tables of input and expected text
 * for functions that need no database. The exception is userRights, which logs a user in through
 * TestEnv and follows the path from program name to program ID to that user's rights string.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"

#include "access/Rights.h"
#include "common/DateFormats.h"
#include "common/TextRoutines.h"

#include <QTest>

class TextRoutinesTest : public QObject {
    Q_OBJECT
private slots:
    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << QStringLiteral("零元整");
        QTest::newRow("1234.56") << 1234.56 << QStringLiteral("壹仟贰佰叁拾肆元伍角陆分");
        QTest::newRow("100") << 100.0 << QStringLiteral("壹佰元整");
        QTest::newRow("0.5") << 0.5 << QStringLiteral("伍角整");
        // With no jiao between yuan and fen, 零 marks the gap; without it the digits would run on
        // as if nothing were missing.
        QTest::newRow("10.05") << 10.05 << QStringLiteral("壹拾元零伍分");
        QTest::newRow("1001") << 1001.0 << QStringLiteral("壹仟零壹元整");
        // The four empty places after 贰万 add no 零, and none stands before the jiao either.
        QTest::newRow("20000.3") << 20000.3 << QStringLiteral("贰万元叁角整");
        QTest::newRow("negative") << -3.2 << QStringLiteral("负叁元贰角整");
        QTest::newRow("hundred million") << 100000000.0 << QStringLiteral("壹亿零元整");
        // 0.6 fen rounds up to 1, and an amount below one yuan has no 元 part.
        QTest::newRow("rounds to fen") << 0.006 << QStringLiteral("壹分");
    }
    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(MoneyToChinese(amount), text);
    }

    void pinyin_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        QTest::newRow("张三") << QStringLiteral("张三") << QStringLiteral("ZS");
        QTest::newRow("ascii kept") << QStringLiteral("王A1") << QStringLiteral("WA1");
        QTest::newRow("case kept") << QStringLiteral("ab李c") << QStringLiteral("abLc");
        // 参 can be read can or shen; this table of initials settles on S.
        QTest::newRow("参 exception") << QStringLiteral("参") << QStringLiteral("S");
        QTest::newRow("full-width punctuation dropped") << QStringLiteral("李，四！（）") << QStringLiteral("LS");
        // One character for each initial. First-level GB2312 characters are sorted by pinyin, so
        // these mark where one letter's range starts. I, U and V are absent because no pinyin
        // syllable begins with them.
        QTest::newRow("first-level boundaries") << QStringLiteral("啊芭擦搭蛾发噶哈击喀垃妈拿哦啪期然撒塌挖昔压匝")
                                                << QStringLiteral("ABCDEFGHJKLMNOPQRSTWXYZ");
        // Second-level characters are sorted by radical, so their initials can't come from such
        // ranges.
        QTest::newRow("second-level") << QStringLiteral("亍丌") << QStringLiteral("CJ");
        // The emoji is a surrogate pair in UTF-16; both halves must go without harming the
        // characters beside it.
        QTest::newRow("outside GBK dropped") << QStringLiteral("王😀明") << QStringLiteral("WM");
        QTest::newRow("empty") << QString() << QString();
    }
    void pinyin()
    {
        QFETCH(QString, text);
        QFETCH(QString, initials);
        QCOMPARE(GetPinyinInitials(text), initials);
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("two") << QStringLiteral("TRUE|TRUE") << QStringList{"TRUE", "TRUE"};
        // Empty text gives an empty list, unlike QString::split, which would return one empty
        // part. Empty parts next to a separator are kept, as the following cases show.
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("trailing") << QStringLiteral("a|") << QStringList{"a", ""};
        QTest::newRow("double") << QStringLiteral("a||b") << QStringList{"a", "", "b"};
        QTest::newRow("none") << QStringLiteral("abc") << QStringList{"abc"};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        QCOMPARE(SplitString(text, u'|'), parts);
    }

    void spaces()
    {
        QCOMPARE(SpaceString(3), QStringLiteral("   "));
        QCOMPARE(SpaceString(0), QString());
        // A negative count gives empty text, just like zero.
        QCOMPARE(SpaceString(-2), QString());
    }

    void dateText()
    {
        const QString t = DateFormats::dateText(QDate(2024, 3, 5));
        // The trailing blank belongs to the result: ten characters of date plus one make 11.
        QCOMPARE(t, QStringLiteral("2024-03-05 "));
        QCOMPARE(t.size(), 11);
    }

    void ageOnADay_data()
    {
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        const QDate day(2026, 12, 14);
        // The years differ by 8, but 28 December hasn't come yet on the 14th, so one is taken off.
        QTest::newRow("birthday later this year") << QDate(2018, 12, 28) << day << QStringLiteral("7岁");
        QTest::newRow("birthday today") << QDate(2018, 12, 14) << day << QStringLiteral("8岁");
        QTest::newRow("birthday yesterday") << QDate(2018, 12, 13) << day << QStringLiteral("8岁");
        QTest::newRow("birthday next month's day") << QDate(2018, 1, 15) << QDate(2026, 1, 14) << QStringLiteral("7岁");
        QTest::newRow("born today") << day << day << QStringLiteral("0岁");
        // In a year without 29 February the birthday counts from 1 March, so on 28 February the
        // child is still 0.
        QTest::newRow("29 February, day before 1 March") << QDate(2016, 2, 29) << QDate(2017, 2, 28) << QStringLiteral("0岁");
        QTest::newRow("29 February, on 1 March") << QDate(2016, 2, 29) << QDate(2017, 3, 1) << QStringLiteral("1岁");
        QTest::newRow("born after the day") << QDate(2027, 1, 1) << day << QString();
        QTest::newRow("no birthday") << QDate() << day << QString();
    }
    void ageOnADay()
    {
        QFETCH(QDate, birthday);
        QFETCH(QDate, day);
        QFETCH(QString, text);
        QCOMPARE(DateFormats::ageText(birthday, day), text);
        // Both functions must agree: the text without 岁 is the number, and where there's no text
        // the number is -1.
        QCOMPARE(DateFormats::ageOn(birthday, day), text.isEmpty() ? -1 : text.chopped(1).toInt());
    }

    void rightsElements_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("element");
        QTest::addColumn<bool>("granted");
        QTest::newRow("TRUE") << QStringLiteral("TRUE|FALSE") << 0 << true;
        QTest::newRow("True") << QStringLiteral("True|False") << 0 << true;
        QTest::newRow("true") << QStringLiteral("true|false") << 0 << true;
        // Only the word false, in any case, or a missing element refuses; other text grants.
        QTest::newRow("other text grants") << QStringLiteral("yes") << 0 << true;
        QTest::newRow("False") << QStringLiteral("True|False") << 1 << false;
        QTest::newRow("false lower") << QStringLiteral("true|false") << 1 << false;
        QTest::newRow("missing element") << QStringLiteral("TRUE") << 3 << false;
        QTest::newRow("none") << Rights::kNone << 0 << false;
    }
    void rightsElements()
    {
        QFETCH(QString, rights);
        QFETCH(int, element);
        QFETCH(bool, granted);
        QCOMPARE(Rights::grants(rights, Rights::Element(element)), granted);
    }

    void userRights()
    {
        TestEnv env;
        // An unknown program gives "0", which the last check passes on as an ID and gets no rights
        // for.
        QCOMPARE(GetProgramID(env.db, QStringLiteral("没有这个程序")), QStringLiteral("0"));
        const QString charging = GetProgramID(env.db, QStringLiteral("收费管理"));
        QVERIFY(charging.toInt() > 0);
        const qint64 user = env.loginAsUser(QStringLiteral("小李"), {{QStringLiteral("收费管理"), "TRUE|TRUE|FALSE|FALSE|TRUE|FALSE|FALSE"}});
        // The login stores upper-case words, but they come back as True and False.
        QCOMPARE(GetUserRights(env.db, charging, QString::number(user)),
                 QStringLiteral("True|True|False|False|True|False|False"));
        // This program wasn't among the rights given at login, so the user gets kNone.
        QCOMPARE(GetUserRights(env.db, GetProgramID(env.db, QStringLiteral("预约中心")), QString::number(user)), Rights::kNone);
        QCOMPARE(GetUserRights(env.db, QStringLiteral("0"), QString::number(user)), Rights::kNone);
    }
};

CLINIC_TEST(TextRoutinesTest)
#include "TextRoutinesTest.moc"
