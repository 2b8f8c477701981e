/*
 * Fills report templates in memory and compares the resulting HTML, and the list of reported
 * problems, with what is expected. A test gives a ReportTemplate its datasets and variables, then
 * filled() sets the source and returns the filled text. The data belongs to the template object
 * and outlives a change of source, so a test can set a second source and fill again with the same
 * values. The problem list matters as much as the text, because a faulty tag fills as nothing and
 * the text alone would not show why.
 */
#include "support/TestMain.h"

#include "support/ReportFixtures.h"
#include "framework/ReportTemplate.h"
#include "common/TextRoutines.h"

#include <QRegularExpression>
#include <QTest>

using namespace ReportFixtures;

// Filling templates, without pages: placeholders, formats, blocks, functions.
class ReportTemplateTest : public QObject {
    Q_OBJECT

    static QString filled(ReportTemplate &t, const QString &source)
    {
        t.setSource(source);
        return t.fill();
    }

private slots:
    // The rows run against the one set of values that placeholders() sets up, so a new row may
    // need a value added there too.
    void placeholders_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        // The variable holds MoneyToChinese(150). The expected words are spelled out here, so this
        // row pins the conversion itself as well as the lookup.
        QTest::newRow("variable") << "{{ssje}}" << "壹佰伍拾元整";
        QTest::newRow("variable any case") << "{{SSJE}}" << "壹佰伍拾元整";
        QTest::newRow("field") << "{{Master.患者}}" << "张三丰";
        // PostgreSQL gives column names back lower-case.
        QTest::newRow("field any case") << "{{master.charge_dh}}" << "202435103015123";
        // No variable has this name, so a name without a dataset prefix has to be found in the
        // Master dataset.
        QTest::newRow("bare field of the header") << "{{Charge_Fkfs}}" << "银行卡";
        // Without a format the number gets no padding: 150 stays 150, while the next row turns the
        // same field into 150.00.
        QTest::newRow("number as stored") << "{{Master.Charge_Sskx}}" << "150";
        QTest::newRow("picture format") << "{{Master.Charge_Sskx|0.00}}" << "150.00";
        QTest::newRow("printf format") << "{{Master.欠款|%2.2f}}" << "50.00";
        QTest::newRow("grouped") << "{{big|#,##0.00}}" << "1,234,567.50";
        // The value is the string 88.5, not a number, so a number format has to parse text before
        // it can pad it to 88.50.
        QTest::newRow("number text formatted") << "{{text_amount|0.00}}" << "88.50";
        QTest::newRow("date") << "{{Master.CREATEDATE}}" << "2024-03-05";
        // The time is 09:40, so it is printed. The text value two rows down has the time 00:00:00
        // and prints as a bare date.
        QTest::newRow("date with time") << "{{stamp}}" << "2024-03-05 09:40:00";
        QTest::newRow("date format") << "{{stamp|yyyy年M月d日 HH:mm}}" << "2024年3月5日 09:40";
        QTest::newRow("ISO text is a date") << "{{iso}}" << "2024-03-05";
        QTest::newRow("ISO text formatted") << "{{iso|yyyy/MM/dd}}" << "2024/03/05";
        // The variable exists but holds a null QVariant, which is different from an unknown name:
        // it prints nothing and reports no problem. The brackets make the empty result visible.
        QTest::newRow("null") << "[{{nothing}}]" << "[]";
        QTest::newRow("escaped") << "{{odd}}" << "&lt;b&gt;王&amp;李&quot;&lt;/b&gt;";
        // The value itself looks like a tag. It must come out as it is, since a second pass over
        // the filled text would replace it with the amount in words.
        QTest::newRow("braces in a value stay") << "{{braces}}" << "{{ssje}}";
        // The value has a carriage return and a line feed between its lines, and the pair must
        // give one break, not two.
        QTest::newRow("line breaks") << "{{memo}}" << "第一行<br>第二行";
        QTest::newRow("MoneyCn of a field") << "{{MoneyCn(Master.Charge_YH)}}" << MoneyToChinese(200);
        QTest::newRow("moneycn any case, literal") << "{{moneycn(1234.5)}}" << MoneyToChinese(1234.5);
        // A null amount stays empty instead of being written out as zero in words.
        QTest::newRow("MoneyCn of nothing") << "[{{MoneyCn(nothing)}}]" << "[]";
        QTest::newRow("spaces in tag") << "{{  Master.患者  }}" << "张三丰";
        QTest::newRow("text kept") << "<td>姓名:</td>" << "<td>姓名:</td>";
    }
    void placeholders()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        ReportTemplate t;
        t.setDataset(QStringLiteral("Master"), billHeader());
        t.setVariable(QStringLiteral("ssje"), MoneyToChinese(150));
        t.setVariable(QStringLiteral("big"), 1234567.5);
        t.setVariable(QStringLiteral("text_amount"), QStringLiteral("88.5"));
        t.setVariable(QStringLiteral("stamp"), QDateTime(QDate(2024, 3, 5), QTime(9, 40)));
        t.setVariable(QStringLiteral("iso"), QStringLiteral("2024-03-05 00:00:00"));
        t.setVariable(QStringLiteral("nothing"), QVariant());
        t.setVariable(QStringLiteral("odd"), QStringLiteral("<b>王&李\"</b>"));
        t.setVariable(QStringLiteral("braces"), QStringLiteral("{{ssje}}"));
        t.setVariable(QStringLiteral("memo"), QStringLiteral("第一行\r\n第二行"));
        QCOMPARE(filled(t, source), expected);
        // An unknown name also fills as nothing, so the rows that expect an empty result would
        // pass on a misspelt name without this check.
        QVERIFY2(t.problems().isEmpty(), qPrintable(t.problems().join(u'|')));
    }

    void unknownNamesFillEmpty()
    {
        ReportTemplate t;
        t.setDataset(QStringLiteral("Master"), billHeader());
        // Four faulty tags stand in brackets and leave four empty pairs. The block over the
        // missing dataset drops its content too, so its x must not appear.
        const QString html =
            filled(t, QStringLiteral("[{{Master.nope}}][{{Other.x}}][{{nope}}][{{Sum(Master.Charge_YH)}}]{{#each Missing}}x{{/each}}"));
        QCOMPARE(html, QStringLiteral("[][][][]"));
        // The whole list is compared, so problems must be reported once each and in the order of
        // the tags in the source. The call to Sum is reported for its function name and not for
        // its argument.
        QCOMPARE(t.problems(), QStringList({QStringLiteral("未知的字段: Master.nope"), QStringLiteral("未知的字段: Other.x"),
                                            QStringLiteral("未知的字段: nope"), QStringLiteral("未知的函数: Sum"),
                                            QStringLiteral("未知的数据集: Missing")}));
    }

    void lineBlock_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("sixty") << 60;
    }
    void lineBlock()
    {
        QFETCH(int, lines);
        ReportTemplate t;
        t.setDataset(QStringLiteral("Master"), billHeader());
        t.setDataset(QStringLiteral("Lines"), billLines(lines, QStringLiteral("项目名称"), true));
        // The block reads a field by its bare name, by the name of its own dataset, and from
        // Master, which must stay reachable inside the loop. The condition after it tests whether
        // the dataset has rows.
        const QString html = filled(t, QStringLiteral("<h1>{{Master.患者}}</h1>{{#each Lines}}<tr><td>{{项目名称}}</td>"
                                                      "<td>{{Lines.Charge_Price|0.00}}</td><td>{{Master.患者}}</td></tr>{{/each}}"
                                                      "{{#if Lines}}有明细{{else}}无明细{{/if}}"));
        QCOMPARE(html.count(QStringLiteral("<tr>")), lines);
        for (int i = 1; i <= lines; ++i)
            QVERIFY(html.contains(QStringLiteral("<td>治疗项目%1</td><td>%2</td><td>张三丰</td>")
                                      .arg(i)
                                      .arg(QString::number(10.0 * i + 0.5, 'f', 2))));
        QVERIFY(html.contains(lines ? QStringLiteral("有明细") : QStringLiteral("无明细")));
        // Outside its block a dataset gives its first row.
        t.setSource(QStringLiteral("{{Lines.项目名称}}"));
        // Only the source has changed, so the datasets are still there. With no rows the field is
        // empty, and that is not counted as a problem.
        QCOMPARE(t.fill(), lines ? QStringLiteral("治疗项目1") : QString());
        QVERIFY(t.problems().isEmpty());
    }

    void conditions_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("shown");
        QTest::newRow("text") << QVariant(QStringLiteral("有")) << true;
        // Text made of spaces alone counts as empty.
        QTest::newRow("blank text") << QVariant(QStringLiteral("  ")) << false;
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("zero") << QVariant(0.0) << false;
        // Paired with the zero row, this shows that a small amount such as 0.01 is not rounded
        // down to nothing before the test.
        QTest::newRow("amount") << QVariant(0.01) << true;
        QTest::newRow("bytes") << QVariant(QByteArray("x")) << true;
        QTest::newRow("no bytes") << QVariant(QByteArray()) << false;
    }
    void conditions()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, shown);
        ReportTemplate t;
        t.setVariable(QStringLiteral("v"), value);
        // Both branches print something, so a condition that was dropped altogether fails in
        // either case.
        QCOMPARE(filled(t, QStringLiteral("{{#if v}}是{{else}}否{{/if}}")), shown ? QStringLiteral("是") : QStringLiteral("否"));
    }

    void unbalancedBlocksAreReported()
    {
        ReportTemplate t;
        t.setDataset(QStringLiteral("Lines"), billLines(2, QStringLiteral("项目名称"), false));
        // A closing tag without an opening one is skipped. A block that is never closed runs to
        // the end of the source and still repeats for both lines.
        const QString html = filled(t, QStringLiteral("a{{/if}}b{{#each Lines}}[{{项目名称}}]"));
        QCOMPARE(html, QStringLiteral("ab[治疗项目1][治疗项目2]"));
        QCOMPARE(t.problems(), QStringList({QStringLiteral("多余的 {{/if}}"), QStringLiteral("缺少 {{/each}}")}));
    }

    void pictures()
    {
        ReportTemplate t;
        // A 400 by 300 picture in a 120 by 160 box is scaled by the smaller of 120/400 = 0.3 and
        // 160/300 = 0.53, which gives 120 by 90.
        t.setVariable(QStringLiteral("photo"), picture(Qt::red, QSize(400, 300), "JPG"));
        t.setVariable(QStringLiteral("small"), picture(Qt::red, QSize(40, 30), "PNG"));
        // A QImage has no encoded bytes of its own, and the tag for it gives no box, so it must
        // appear at its natural 20 by 10.
        t.setVariable(QStringLiteral("image"), QImage(QSize(20, 10), QImage::Format_RGB32));
        t.setVariable(QStringLiteral("garbage"), QByteArray("not a picture at all"));
        // The bar is not in the base64 alphabet, so splitting on it gives exactly one part for
        // each tag.
        const QString html = filled(t, QStringLiteral("{{Picture(photo, 120, 160)}}|{{Picture(small, 120, 160)}}|"
                                                      "{{Picture(image)}}|{{Picture(garbage)}}|{{Picture(nothing)}}"));
        const QStringList parts = html.split(u'|');
        QCOMPARE(parts.size(), 5);
        QVERIFY(parts[0].startsWith(QStringLiteral("<img src=\"data:image/jpeg;base64,")));
        QVERIFY(parts[0].endsWith(QStringLiteral("width=\"120\" height=\"90\">")));  // fitted, aspect kept
        QVERIFY(parts[1].startsWith(QStringLiteral("<img src=\"data:image/png;base64,")));
        QVERIFY(parts[1].endsWith(QStringLiteral("width=\"40\" height=\"30\">")));   // never enlarged
        QVERIFY(parts[2].endsWith(QStringLiteral("width=\"20\" height=\"10\">")));
        QCOMPARE(parts[3], QString());
        QCOMPARE(parts[4], QString());
        // The picture bytes go into the page as they are.
        const QRegularExpression b64(QStringLiteral("base64,([^\"]+)\""));
        // Encoding the JPEG again would change its bytes, so equality with the stored value proves
        // they were passed through.
        QCOMPARE(QByteArray::fromBase64(b64.match(parts[0]).captured(1).toLatin1()), t.variables().value(QStringLiteral("photo")).toByteArray());
    }

    void richTexts()
    {
        ReportTemplate t;
        // This note is held as UTF-8 bytes and the two below as strings, so Rich() has to accept
        // both.
        t.setVariable(QStringLiteral("note"), noteWithSymbol(QStringLiteral("左上6龋齿 <&>"), Qt::blue).toUtf8());
        // This text has an angle bracket but is not HTML: its line feed becomes a break and the
        // bracket is escaped. The fragment below is real markup and passes through unchanged.
        t.setVariable(QStringLiteral("plain"), QStringLiteral("根管治疗\n<第二次>"));
        t.setVariable(QStringLiteral("fragment"), QStringLiteral("<p><b>加粗</b></p>"));
        const QString html = filled(t, QStringLiteral("<td>{{Rich(note)}}</td>|{{Rich(plain)}}|{{Rich(fragment)}}|[{{Rich(nothing)}}]"));
        const QStringList parts = html.split(u'|');
        // The body of the note, in a block that keeps its font, with its picture.
        QVERIFY(parts[0].startsWith(QStringLiteral("<td><div style=\" font-family:'Noto Sans CJK SC'; font-size:10pt;\"><p>左上6龋齿 &lt;&amp;&gt; ")));
        QVERIFY(parts[0].contains(QStringLiteral("<img src=\"data:image/png;base64,")));
        // The filled text sits inside a table cell, where a nested head or body element has no
        // place. The font has to move to the div checked above.
        QVERIFY(!parts[0].contains(QStringLiteral("<body")) && !parts[0].contains(QStringLiteral("<head")));
        QVERIFY(parts[0].endsWith(QStringLiteral("</div></td>")));
        QCOMPARE(parts[1], QStringLiteral("根管治疗<br>&lt;第二次&gt;"));
        QCOMPARE(parts[2], QStringLiteral("<p><b>加粗</b></p>"));
        QCOMPARE(parts[3], QStringLiteral("[]"));
        // A note printed as a plain field shows its text, not its markup.
        t.setSource(QStringLiteral("{{note}}"));
        QVERIFY(t.fill().startsWith(QStringLiteral("左上6龋齿 &lt;&amp;&gt;")));
    }
};

CLINIC_TEST(ReportTemplateTest)
#include "ReportTemplateTest.moc"
