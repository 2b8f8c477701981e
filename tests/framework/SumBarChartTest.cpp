/*
 * Checks the bar chart by its results: the tick list from the static niceTicks(), the text of
 * single values, and the title, series and axes of the QChart that showBars() fills. Money goes in
 * as whole hundredths and comes out in full units, both as text and as bar length.
 */
#include "support/TestMain.h"

#include "framework/SumBarChart.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QTest>

// The statistics charts write money as money, tick at round numbers and keep a
// long tail from dwarfing the bars.
class SumBarChartTest : public QObject {
    Q_OBJECT
private slots:
    void ticksAreRound_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<QList<double>>("ticks");
        QTest::newRow("nothing") << 0.0 << 0.0 << QList<double>{0, 1};
        QTest::newRow("small count") << 0.0 << 3.0 << QList<double>{0, 1, 2, 3};
        // The top tick is the first multiple of the step at or above the highest value, so two
        // hundredths over 36400 still lead to 40000.
        QTest::newRow("fen above a round number") << 0.0 << 36400.02 << QList<double>{0, 10000, 20000, 30000, 40000};
        QTest::newRow("millions") << 0.0 << 2032600.0
                                  << QList<double>{0, 500000, 1000000, 1500000, 2000000, 2500000};
        // Below zero the range widens the same way: -1500 goes down to -2000, and zero stays a
        // tick.
        QTest::newRow("a loss") << -1500.0 << 4000.0 << QList<double>{-2000, 0, 2000, 4000};
        QTest::newRow("two, counted") << 0.0 << 2.0 << QList<double>{0, 1, 2};
    }
    void ticksAreRound()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(QList<double>, ticks);
        QCOMPARE(SumBarChart::niceTicks(low, high, true), ticks);
    }

    void moneyIsWrittenAsMoney()
    {
        SumBarChart money(SumBarChart::Values::Money);
        QCOMPARE(money.valueText(203260000), QStringLiteral("2,032,600.00"));
        QCOMPARE(money.valueText(3640002), QStringLiteral("36,400.02"));
        // The sign must survive although the whole part is zero.
        QCOMPARE(money.valueText(-5), QStringLiteral("-0.05"));
        QCOMPARE(money.valueText(0), QStringLiteral("0.00"));
        SumBarChart counts(SumBarChart::Values::Count);
        QCOMPARE(counts.valueText(82), QStringLiteral("82"));
    }

    void aLongTailIsNamedNotDrawn()
    {
        SumBarChart chart(SumBarChart::Values::Money);
        QList<SumBarChart::Bar> bars{{QStringLiteral("王"), 300}, {QStringLiteral("李"), 200}};
        for (int i = 0; i < 82; ++i)
            bars << SumBarChart::Bar{QStringLiteral("患者%1").arg(i), 100};
        // Of 84 bars three are drawn: 3.00, 2.00 and one patient's 1.00. The other 81 patients add
        // up to 81 × 100 = 8100, which the title names as 81.00.
        chart.showBars(QStringLiteral("金额 (按患者)"), bars, 3);
        QChart *c = chart.chart();
        auto *series = qobject_cast<QAbstractBarSeries *>(c->series().value(0));
        QVERIFY(series);
        QCOMPARE(series->barSets().first()->count(), 3); // the tail is no bar
        // A horizontal bar chart draws its first category at the bottom, so the largest value has
        // to come last in the set.
        QCOMPARE(series->barSets().first()->at(2), 3.0); // the largest stands on top
        QVERIFY2(c->title().contains(QStringLiteral("其余 81 项合计 81.00")), qPrintable(c->title()));
        auto *values = qobject_cast<QCategoryAxis *>(c->axes(Qt::Horizontal).value(0));
        QVERIFY(values);
        QCOMPARE(values->categoriesLabels().first(), QStringLiteral("0"));

        // Shown again (another grouping): one set of axes, not two.
        chart.showBars(QStringLiteral("金额 (按医生)"), {{QStringLiteral("王医生"), 0}}, 3);
        // One horizontal and one vertical axis; those of the first call must be gone.
        QCOMPARE(chart.chart()->axes().size(), 2);
        QCOMPARE(chart.chart()->title(), QStringLiteral("金额 (按医生)"));
    }
};

CLINIC_TEST(SumBarChartTest)
#include "SumBarChartTest.moc"
