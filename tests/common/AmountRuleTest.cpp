/*
 * Checks AmountRule with tables of typed texts: first what five kinds of box read from the same
 * text, then the message for a refusal, and last the conversion between a value, its display text
 * and its stored form. Each function ending in _data fills the table for the test of the same
 * name, which Qt Test runs once per row. Amounts are held in fen and rates in hundredths, so 12.05
 * reads as 1205, while counts stay plain whole numbers.
 */
#include "support/TestMain.h"

#include "common/AmountRule.h"

#include <QTest>

// The one reading of every amount box: what each kind of box makes of what is
// typed into it, and the message it gives when it refuses.
class AmountRuleTest : public QObject {
    Q_OBJECT

    // "1250" for a value, "nothing" for an empty box, else the problem.
    static QString outcome(const AmountRule &rule, const QString &text)
    {
        const AmountRule::Reading r = rule.read(text);
        using P = AmountRule::Problem;
        switch (r.problem) {
        // No problem does not imply a value: an optional box left empty reads without a problem
        // and without a value. Problem Empty comes only from a box that must be filled.
        case P::None: return r.value ? QString::number(*r.value) : QStringLiteral("nothing");
        case P::Empty: return QStringLiteral("Empty");
        case P::NotNumber: return QStringLiteral("NotNumber");
        case P::TooManyDecimals: return QStringLiteral("TooManyDecimals");
        case P::NotWhole: return QStringLiteral("NotWhole");
        case P::Negative: return QStringLiteral("Negative");
        case P::TooSmall: return QStringLiteral("TooSmall");
        case P::TooLarge: return QStringLiteral("TooLarge");
        }
        // Reached only for a problem the switch does not name. The empty result equals no expected
        // word in the table, so such a row fails.
        return {};
    }

private slots:
    // Columns: an amount from 0 (prices, payments), of either sign (recharges,
    // refunds), a count from 0 (days, pieces), a count from 1 (数量), a rate
    // (折扣, hundredths up to 1.00).
    void eachKindOfBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("signedMoney");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("rate");
        // The typed text goes through UTF-8 because some rows hold full-width characters; the
        // expected words are plain ASCII. Values are matched to columns by position, so the
        // arguments must keep the order of the columns above.
        auto row = [](const char *name, const char *text, const char *money, const char *signedMoney, const char *count,
                      const char *quantity, const char *rate) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromLatin1(money) << QString::fromLatin1(signedMoney)
                                << QString::fromLatin1(count) << QString::fromLatin1(quantity) << QString::fromLatin1(rate);
        };
        row("letters", "abc", "NotNumber", "NotNumber", "NotNumber", "NotNumber", "NotNumber");
        row("a number with a letter after it", "100a", "NotNumber", "NotNumber", "NotNumber", "NotNumber", "NotNumber");
        row("an exponent", "1e2", "NotNumber", "NotNumber", "NotNumber", "NotNumber", "NotNumber");
        row("a large exponent", "1e20", "NotNumber", "NotNumber", "NotNumber", "NotNumber", "NotNumber");
        // The sign is dropped before the range is judged: the quantity box says TooSmall because 0
        // is below 1, not Negative.
        row("minus zero is zero", "-0", "0", "0", "0", "TooSmall", "0");
        // A count refuses any of these fractions as NotWhole, however many decimals there are; the
        // limit of two decimals matters only to amounts and rates.
        row("three decimals", "12.345", "TooManyDecimals", "TooManyDecimals", "NotWhole", "NotWhole", "TooManyDecimals");
        row("eleven digits", "99999999999", "TooLarge", "TooLarge", "TooLarge", "TooLarge", "TooLarge");
        row("empty", "", "nothing", "nothing", "nothing", "nothing", "nothing");
        row("blanks", "  ", "nothing", "nothing", "nothing", "nothing", "nothing");
        row("zero", "0", "0", "0", "0", "TooSmall", "0");
        // Below zero, a box that takes no negative values answers Negative even where its minimum
        // is 1, so TooSmall is left for 0 in the quantity box.
        row("minus two", "-2", "Negative", "-200", "Negative", "Negative", "Negative");
        // Surrounding blanks are ignored. As a rate the text is well formed, but 1205 hundredths
        // is over the limit of 100.
        row("two decimals", " 12.05 ", "1205", "1205", "NotWhole", "NotWhole", "TooLarge");
        row("grouped thousands", "1,234.5", "123450", "123450", "NotWhole", "NotWhole", "TooLarge");
        // Commas are accepted only where they split off groups of three digits, so this is refused
        // rather than read as 123.
        row("badly grouped commas", "1,23", "NotNumber", "NotNumber", "NotNumber", "NotNumber", "NotNumber");
        row("a Chinese comma", "1，234", "NotNumber", "NotNumber", "NotNumber", "NotNumber", "NotNumber");
        row("full-width digits", "１００", "NotNumber", "NotNumber", "NotNumber", "NotNumber", "NotNumber");
        row("a plus sign", "+3", "300", "300", "3", "3", "TooLarge");
        row("a sign alone", "-", "NotNumber", "NotNumber", "NotNumber", "NotNumber", "NotNumber");
        row("a point alone", ".", "NotNumber", "NotNumber", "NotNumber", "NotNumber", "NotNumber");
        row("no leading digit", ".85", "85", "85", "NotWhole", "NotWhole", "85");
        row("the largest amount", "99999999.99", "9999999999", "9999999999", "NotWhole", "NotWhole", "TooLarge");
        // 100000000 is 10000000000 fen, one more than the 9999999999 of the row before.
        row("a fen more", "100000000", "TooLarge", "TooLarge", "TooLarge", "TooLarge", "TooLarge");
        row("the largest count", "99999", "9999900", "9999900", "99999", "99999", "TooLarge");
        row("the lowest amount", "-99999999.99", "Negative", "-9999999999", "NotWhole", "NotWhole", "Negative");
        // Only the signed amount has a lower bound below zero, so it alone reports TooSmall here,
        // one fen past the row before.
        row("below it", "-100000000", "Negative", "TooSmall", "Negative", "Negative", "Negative");
        // Twenty digits exceed even a 64-bit integer, whose maximum is about 9.2e18. The reading
        // must still be TooLarge, not a wrapped value or NotNumber.
        row("digits past any sum", "12345678901234567890", "TooLarge", "TooLarge", "TooLarge", "TooLarge", "TooLarge");
        row("a rate of one", "1.00", "100", "100", "NotWhole", "NotWhole", "100");
    }

    void eachKindOfBox()
    {
        QFETCH(QString, text);
        QFETCH(QString, money);
        QFETCH(QString, signedMoney);
        QFETCH(QString, count);
        QFETCH(QString, quantity);
        QFETCH(QString, rate);
        QCOMPARE(outcome(AmountRule::money(), text), money);
        QCOMPARE(outcome(AmountRule::signedMoney(), text), signedMoney);
        QCOMPARE(outcome(AmountRule::count(), text), count);
        // The argument is the lowest count allowed. Against the plain count, this changes the
        // result for zero and minus zero only.
        QCOMPARE(outcome(AmountRule::count(1), text), quantity);
        QCOMPARE(outcome(AmountRule::rate(), text), rate);
        // A box that must be filled refuses only the empty text besides.
        const QString required = outcome(AmountRule::money().required(), text);
        // The expected word is derived from the money column: "nothing" becomes "Empty", for
        // blanks as well as for no text, and the other results must stay as they are.
        QCOMPARE(required, money == QLatin1String("nothing") ? QStringLiteral("Empty") : money);
    }

    // One message per refusal, naming the box by its caption.
    void messages_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("money");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "实际交纳" << "100a" << true << "实际交纳中的\"100a\"不是有效的金额!";
        QTest::newRow("letters in a count") << "需要天数" << "三" << false << "需要天数中的\"三\"不是有效的整数!";
        // The caption loses its trailing colon and the quoted text its blanks, so the message
        // reads as one sentence.
        QTest::newRow("a colon in the caption") << "实收:" << " 1e2 " << true << "实收中的\"1e2\"不是有效的金额!";
        QTest::newRow("three decimals") << "单价" << "12.345" << true << "单价最多只能有两位小数!";
        QTest::newRow("decimals in a count") << "数量" << "1.5" << false << "数量必须是整数!";
        QTest::newRow("negative") << "成本价" << "-150" << true << "成本价不能是负数!";
        QTest::newRow("zero pieces") << "数量" << "0" << false << "数量不能小于1!";
        // The limit is shown in yuan with two decimals, although the rule compares in fen.
        QTest::newRow("too large") << "优惠后费用" << "99999999999" << true << "优惠后费用不能大于99999999.99!";
        QTest::newRow("too many pieces") << "数量" << "100000" << false << "数量不能大于99999!";
        QTest::newRow("empty") << "单价" << "" << true << "请填写单价!";
        QTest::newRow("valid") << "单价" << "12.3" << true << "";
    }

    void messages()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(bool, money);
        QFETCH(QString, message);
        // Both rules are required, so the empty row gives a message instead of passing as an
        // optional box would.
        const AmountRule rule = money ? AmountRule::money().required() : AmountRule::count(1).required();
        // The reading carries the problem, and the typed text is passed again because the
        // not-a-number messages quote it. A reading without a problem must give an empty message.
        QCOMPARE(rule.message(caption, text, rule.read(text)), message);
    }

    // What a box shows and what the store keeps of a value, and back.
    void storedAndShown()
    {
        const AmountRule money = AmountRule::money(), count = AmountRule::count();
        // The display text drops a trailing zero: 1250 fen is shown as 12.5, not 12.50.
        QCOMPARE(money.text(1250), QStringLiteral("12.5"));
        QCOMPARE(count.text(3), QStringLiteral("3"));
        QCOMPARE(money.toStore(1205).toDouble(), 12.05);
        QVERIFY(money.toStore(std::nullopt).isNull());
        QCOMPARE(count.toStore(7).toLongLong(), 7);
        QVERIFY(count.toStore(std::nullopt).isNull());
        // The sum is slightly above 0.3 in binary floating point; reading it back must land on
        // exactly 30 fen.
        QCOMPARE(money.fromStore(QVariant(0.1 + 0.2)), std::optional<qint64>(30));
        QCOMPARE(count.fromStore(QVariant(7)), std::optional<qint64>(7));
        // A null from the store must come back as no value, not as 0, whether it is typed like
        // this one or an invalid QVariant like the next.
        QVERIFY(!money.fromStore(QVariant(QMetaType(QMetaType::Double))));
        QVERIFY(!count.fromStore(QVariant()));
        // A largest price times a largest count is still exact in the stored double.
        QVERIFY(AmountRule::kMaxFen * AmountRule::kMaxCount < (qint64(1) << 53));
    }
};

CLINIC_TEST(AmountRuleTest)
#include "AmountRuleTest.moc"
