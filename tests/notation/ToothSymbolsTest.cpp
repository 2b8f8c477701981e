/*
 * Checks the tooth symbol on its way from a selection to a picture to the clipboard. Pressed teeth
 * are written as a short text that parse turns into a Selection, which goes to quadrantStrings or
 * straight to draw. The image is then probed pixel by pixel, so the expected rows and columns are
 * tied to the two picture sizes, 57 by 27 and 107 by 34. The last two tests click buttons in the
 * picking windows instead. They put something on the system clipboard first, so that finding it
 * empty later means the window cleared it.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"

#include "notation/TfmpicGen.h"
#include "notation/TfmpicGenRuYa.h"
#include "notation/ToothSymbols.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ToothSymbols;

// Tooth-position symbols: quadrant strings, template choice, the drawn
// picture, and the two picking windows' clipboard hand-over.
class ToothSymbolsTest : public QObject {
    Q_OBJECT

    // "zs:125 yx:3" → a selection
    static Selection parse(Dentition d, const QString &teeth)
    {
        Selection s;
        s.dentition = d;
        for (const QString &part : teeth.split(u' ', Qt::SkipEmptyParts)) {
            const QString key = part.section(u':', 0, 0);
            // The position in kQuadrantKeys is cast to Quadrant, so the keys must stand in the
            // order of the enum, and a key used in a test must be in that list.
            const int q = int(std::find(kQuadrantKeys.begin(), kQuadrantKeys.end(), key) - kQuadrantKeys.begin());
            // Every digit after the colon is one tooth: "zs:125" sets teeth 1, 2 and 5 of zs.
            for (QChar c : part.section(u':', 1))
                s.set(Quadrant(q), c.digitValue());
        }
        return s;
    }

    // black allows for slightly uneven dark pixels, while white wants the exact background colour,
    // so even faint smoothing counts as ink there.
    static bool black(const QImage &img, int x, int y) { return qGray(img.pixel(x, y)) < 80; }
    static bool white(const QImage &img, int x, int y) { return img.pixel(x, y) == qRgb(255, 255, 255); }

    // Columns holding ink (dark pixels) within rows [top, bottom) and columns [left, right).
    static QPair<int, int> inkColumns(const QImage &img, int left, int right, int top, int bottom)
    {
        // Both stay -1 when the area holds no ink. Otherwise last is the final inked column
        // itself, not the one after it.
        int first = -1, last = -1;
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                if (qGray(img.pixel(x, y)) < 160) {
                    if (first < 0)
                        first = x;
                    last = x;
                    // One dark pixel is enough for a column, so the rows below it need no look.
                    break;
                }
        return {first, last};
    }

private slots:
    void quadrantStringsAndTemplate_data()
    {
        QTest::addColumn<int>("dentition"); // 0 permanent, 1 deciduous
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QStringList>("strings"); // zs, zx, ys, yx
        // In GBK bytes (a digit is 1, a Roman numeral 2) the small rows reach 4 at most, while the
        // large ones start at 5: four digits or two numerals stay small, five digits or three
        // numerals do not.
        QTest::addColumn<bool>("large");
        QTest::newRow("nothing: bare small cross") << 0 << "" << QStringList{"", "", "", ""} << false;
        QTest::newRow("upper right 1 2, lower left 6") << 0 << "ys:12 zx:6" << QStringList{"", "6", "12", ""} << false;
        QTest::newRow("upper left 1 2 5 read 521") << 0 << "zs:125" << QStringList{"521", "", "", ""} << false;
        QTest::newRow("lower left reversed too") << 0 << "zx:1378" << QStringList{"", "8731", "", ""} << false;
        // Pressed as 8, 4, 2 but expected as 248: the order comes from the tooth numbers, not from
        // the order of pressing.
        QTest::newRow("right quadrants not reversed") << 0 << "yx:842" << QStringList{"", "", "", "248"} << false;
        QTest::newRow("four teeth stay small") << 0 << "ys:1234" << QStringList{"", "", "1234", ""} << false;
        QTest::newRow("five teeth on the left: large") << 0 << "zx:12345" << QStringList{"", "54321", "", ""} << true;
        QTest::newRow("five teeth on the right: large") << 0 << "yx:45678" << QStringList{"", "", "", "45678"} << true;
        QTest::newRow("all eight") << 0 << "zs:12345678" << QStringList{"87654321", "", "", ""} << true;
        QTest::newRow("deciduous two: small") << 1 << "zs:12 ys:2" << QStringList{"ⅡⅠ", "", "Ⅱ", ""} << false;
        QTest::newRow("deciduous left runs 5 down to 1") << 1 << "zx:135"
                                                         << QStringList{"", "ⅤⅢⅠ", "", ""} << true;
        QTest::newRow("deciduous right runs 1 up to 5") << 1 << "yx:531"
                                                        << QStringList{"", "", "", "ⅠⅢⅤ"} << true;
        QTest::newRow("deciduous three anywhere: large") << 1 << "ys:234" << QStringList{"", "", "ⅡⅢⅣ", ""} << true;
    }
    void quadrantStringsAndTemplate()
    {
        QFETCH(int, dentition);
        QFETCH(QString, pressed);
        QFETCH(QStringList, strings);
        QFETCH(bool, large);
        const QuadrantStrings got = quadrantStrings(parse(Dentition(dentition), pressed));
        // The strings are picked out by quadrant name, in the column order of the table, so the
        // test does not rest on the order inside QuadrantStrings.
        QCOMPARE((QStringList{got[zs], got[zx], got[ys], got[yx]}), strings);
        QCOMPARE(chooseTemplate(got).large, large);
        const QImage img = draw(got);
        QCOMPARE(img.size(), large ? QSize(107, 34) : QSize(57, 27));
    }

    // A Roman numeral takes two bytes in GBK, so two of them measure the same as four digits.
    void gbkLengths()
    {
        QCOMPARE(gbkLength(QStringLiteral("1234")), 4);
        QCOMPARE(gbkLength(QStringLiteral("ⅠⅡ")), 4);
        QCOMPARE(gbkLength(QStringLiteral("ⅠⅡⅢ")), 6);
        QCOMPARE(gbkLength(QString()), 0);
    }

    // The cross lies where the templates put it, whatever the text.
    void crossLines()
    {
        // Empty strings give the bare small template. Its lines lie in the middle: 28 + 1 + 28
        // columns and 13 + 1 + 13 rows.
        const QImage small = draw(QuadrantStrings{});
        for (int y = 0; y < 27; ++y)
            QVERIFY2(black(small, 28, y), qPrintable(QStringLiteral("small vertical line, row %1").arg(y)));
        for (int x = 0; x < 57; ++x)
            QVERIFY2(black(small, x, 13), qPrintable(QStringLiteral("small horizontal line, column %1").arg(x)));
        // Nothing but the cross on the bare template.
        for (int y = 0; y < 27; ++y)
            for (int x = 0; x < 57; ++x)
                if (x != 28 && y != 13)
                    QVERIFY(white(small, x, y));

        // Eight teeth in opposite quadrants force the large template and put text on both sides of
        // the cross.
        const QImage large = draw(quadrantStrings(parse(Dentition::Permanent, "zs:12345678 yx:12345678")));
        QCOMPARE(large.size(), QSize(107, 34));
        // The large cross stops short of two edges: the vertical line starts at row 1, and the
        // horizontal one ends at column 105, leaving column 106 blank.
        QVERIFY(white(large, 52, 0));
        for (int y = 1; y < 34; ++y)
            QVERIFY(black(large, 52, y));
        for (int x = 0; x <= 105; ++x)
            QVERIFY(black(large, x, 16));
        for (int y = 0; y < 34; ++y)
            QVERIFY(white(large, 106, y));
    }

    // Left strings end at the line's left end column, right strings start at
    // theirs; upper strings above the horizontal line, lower ones below.
    void textColumns_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<int>("endLeft");    // left strings end before this column
        QTest::addColumn<int>("startRight"); // right strings start at this column
        QTest::addColumn<int>("lineY");
        QTest::addColumn<int>("width");
        // Each row needs teeth in all four quadrants, because the test expects ink on both sides
        // of the line, above and below it.
        QTest::newRow("small") << "zs:12 zx:3 ys:45 yx:6" << 26 << 30 << 13 << 57;
        QTest::newRow("large") << "zs:12345 zx:3 ys:45 yx:12345" << 50 << 56 << 16 << 107;
    }
    void textColumns()
    {
        QFETCH(QString, pressed);
        QFETCH(int, endLeft);
        QFETCH(int, startRight);
        QFETCH(int, lineY);
        QFETCH(int, width);
        const QImage img = draw(parse(Dentition::Permanent, pressed));
        // The vertical line's column is not in the table; it follows from the picture's width.
        const int lineX = width == 57 ? 28 : 52;
        const int h = img.height();
        // Upper half first, then lower, both without the line's own row: 0 to 12 and 14 to 26 in
        // the small picture.
        for (auto [top, bottom] : {QPair<int, int>{0, lineY}, QPair<int, int>{lineY + 1, h}}) {
            const auto left = inkColumns(img, 0, lineX, top, bottom);
            QVERIFY(left.first >= 0);
            // A glyph may leave a little blank space at its side, so the last ink may fall in any
            // of three columns: 23 to 25 for small, 47 to 49 for large.
            QVERIFY2(left.second < endLeft && left.second >= endLeft - 3,
                     qPrintable(QStringLiteral("left text ends at %1").arg(left.second)));
            const auto right = inkColumns(img, lineX + 1, width, top, bottom);
            QVERIFY(right.first >= 0);
            // The same allowance on the right: the first ink lies in columns 30 to 32 for small,
            // 56 to 58 for large.
            QVERIFY2(right.first >= startRight && right.first <= startRight + 2,
                     qPrintable(QStringLiteral("right text starts at %1").arg(right.first)));
        }
        // The text keeps clear of the horizontal line and of the bottom edge.
        for (int x = 0; x < width; ++x)
            if (x != lineX) {
                // The vertical line crosses both of these rows, which is why its column is left
                // out.
                QVERIFY2(qGray(img.pixel(x, lineY - 1)) >= 160, qPrintable(QStringLiteral("ink above the line at %1").arg(x)));
                QVERIFY2(qGray(img.pixel(x, h - 1)) >= 160, qPrintable(QStringLiteral("ink on the last row at %1").arg(x)));
            }
        // The lines stay whole under the text.
        for (int y = (width == 57 ? 0 : 1); y < h; ++y)
            QVERIFY(black(img, lineX, y));
        // In the large picture the line ends at column 105, hence 106 as the limit.
        for (int x = 0; x < (width == 57 ? 57 : 106); ++x)
            QVERIFY(black(img, x, lineY));
    }

    // Eight teeth or five numerals are narrowed to their half, never cut off
    // at the picture's edge or written over the vertical line.
    void longStringsFit()
    {
        for (const Selection &s : {parse(Dentition::Permanent, "zs:12345678 ys:12345678"),
                                   parse(Dentition::Deciduous, "zs:12345 ys:12345")}) {
            const QImage img = draw(s);
            // Rows 0 to 15 lie above the large template's horizontal line, and columns 0 to 51
            // left of its vertical one.
            const auto left = inkColumns(img, 0, 52, 0, 16);
            const auto right = inkColumns(img, 53, 107, 0, 16);
            // The check on first is needed: a blank half gives -1 for last, which would pass as
            // less than 50.
            QVERIFY(left.first >= 0 && left.second < 50);
            QVERIFY(right.first >= 56 && right.second <= 105);
        }
    }

    // The same symbol at twice the pixels for high-DPI screens and PDFs.
    void devicePixelRatio()
    {
        const QImage img = draw(parse(Dentition::Permanent, "ys:12"), 2.0);
        QCOMPARE(img.size(), QSize(114, 54));
        QCOMPARE(img.devicePixelRatio(), 2.0);
        QCOMPARE(img.deviceIndependentSize().toSize(), QSize(57, 27));
        // Each line doubles in thickness: column 28 becomes columns 56 and 57, and row 13 becomes
        // rows 26 and 27.
        QVERIFY(black(img, 56, 10) && black(img, 57, 10));
        QVERIFY(black(img, 10, 26) && black(img, 10, 27));
    }

    void windowHandsOverThroughClipboard()
    {
        TestEnv env;
        QClipboard *cb = QGuiApplication::clipboard();
        // Old content that must be gone once the window is shown.
        cb->setText(QStringLiteral("之前的内容"));
        TfmpicGen w(env.context(), nullptr);
        QCOMPARE(w.windowTitle(), QStringLiteral("符号生成"));
        QCOMPARE(w.toothButton(ys, 8)->text(), QStringLiteral("8"));
        // The buttons can also be found by object name, the quadrant key followed by the tooth
        // number.
        QCOMPARE(w.findChild<QAbstractButton *>(QStringLiteral("zx6"))->text(), QStringLiteral("6"));
        w.show();
        QVERIFY(cb->text().isEmpty());
        QVERIFY(cb->image().isNull());
        QTest::mouseClick(w.toothButton(ys, 1), Qt::LeftButton);
        QTest::mouseClick(w.toothButton(ys, 2), Qt::LeftButton);
        QTest::mouseClick(w.toothButton(zx, 6), Qt::LeftButton);
        QTest::mouseClick(w.toothButton(zx, 7), Qt::LeftButton);
        QTest::mouseClick(w.toothButton(zx, 7), Qt::LeftButton); // pressed again: released
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // QImage's comparison also looks at the pixel format, which may change on the way through
        // the clipboard, so both sides are brought to RGB32.
        const QImage got = cb->image().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(got.size(), QSize(57, 27));
        QCOMPARE(got, draw(quadrantStrings(parse(Dentition::Permanent, "ys:12 zx:6"))).convertToFormat(QImage::Format_RGB32));
        QCOMPARE(w.symbol().size(), QSize(57, 27));
    }

    void closedWindowLeavesClipboardEmpty()
    {
        TestEnv env;
        QClipboard *cb = QGuiApplication::clipboard();
        // A picture this time, since the check at the end is for a null image.
        cb->setImage(QImage(5, 5, QImage::Format_RGB32));
        TfmpicGenRuYa w(env.context(), nullptr);
        QCOMPARE(w.windowTitle(), QStringLiteral("生成乳牙图"));
        QCOMPARE(w.toothButton(zs, 5)->text(), QStringLiteral("Ⅴ"));
        // Deciduous quadrants end at tooth 5, so asking for a sixth button gives null.
        QVERIFY(!w.toothButton(zs, 6));
        w.show();
        // With a tooth pressed there is something to draw, yet closing without btnOK must leave
        // neither a clipboard picture nor a symbol.
        QTest::mouseClick(w.toothButton(zs, 3), Qt::LeftButton);
        w.close();
        QVERIFY(cb->image().isNull());
        QVERIFY(w.symbol().isNull());
    }
};

CLINIC_TEST(ToothSymbolsTest)
#include "ToothSymbolsTest.moc"
