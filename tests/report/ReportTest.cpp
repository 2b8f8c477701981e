/*
 * Produces PDF files from report templates, then reads their text and coloured pixels back, so the
 * checks are made on the finished page. A test creates a TestEnv, builds a Report from its context
 * and a template name, sets the data with fillDocument(), and then exports or previews. Two
 * channels report trouble: the prompter's log holds what the user would have been shown, and
 * problems() holds the names the template could not resolve. A few tests go below this level and
 * call the PDF writer, the PDF text repair or the template decoder directly.
 */
#include "support/TestMain.h"

#include "support/ReportFixtures.h"
#include "framework/Report.h"
#include "framework/PdfText.h"
#include "common/TextRoutines.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QStringEncoder>
#include <QPainter>
#include <QTest>
#include <QTimer>

using namespace ReportFixtures;

// The four shipped templates rendered to PDF and read back, page breaks of the
// line block, and what happens when a template is missing or has a fault.
class ReportTest : public QObject {
    Q_OBJECT

    static void fillDocument(Report &r, const QString &name)
    {
        // The chosen data has to match the names used in the template, as a name that is not found
        // ends up in problems(). The last branch serves both receipts.
        if (name == Report::kPatientRecord) {
            r.setDataset(Report::kMaster, patient());
            r.setDataset(Report::kCompany, company());
        } else if (name == Report::kRevisitRecord) {
            r.setDataset(Report::kMaster, visit());
            r.setDataset(Report::kCompany, company());
            r.setVariable(QStringLiteral("Title"), QString(kClinic + QStringLiteral("诊所病历")));
            r.setVariable(QStringLiteral("BLH"), QStringLiteral("202435_17"));
            r.setVariable(QStringLiteral("YinSheng"), QStringLiteral("李明"));
        } else {
            // The two receipts take the item name from different fields, so the lines must be
            // built with the field name that the chosen template reads.
            const bool itemised = name == Report::kItemisedReceipt;
            r.setDataset(Report::kMaster, billHeader());
            // Two lines keep the receipt on one page, which templates() requires.
            r.setDataset(Report::kLines, billLines(2, itemised ? QStringLiteral("明细项目") : QStringLiteral("项目名称"), itemised));
            r.setVariable(QStringLiteral("Title"), QString(kClinic + QStringLiteral("收费单据")));
            // The amount in words must agree with the 150.00 that the header gives as paid,
            // because templates() expects both on the same receipt.
            r.setVariable(QStringLiteral("ssje"), MoneyToChinese(150));
        }
    }

private slots:
    void templates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QColor>("picture"); // a picture that must show on page 1
        // The first text has to be the page heading, because templates() checks that page 1 starts
        // with it. The order of the others is free, as each is looked up by itself.
        QTest::newRow("patient record") << Report::kPatientRecord
            << QStringList{kClinic + QStringLiteral(" 患者病历"), QStringLiteral("病历号: 202435_17"),
                           QStringLiteral("姓名"), QStringLiteral("张三丰"), QStringLiteral("性别"), QStringLiteral("男"),
                           QStringLiteral("年龄"), QStringLiteral("45岁"), QStringLiteral("国籍"), QStringLiteral("中国"),
                           QStringLiteral("民族"), QStringLiteral("汉族"), QStringLiteral("生日"), QStringLiteral("1979-08-12"),
                           QStringLiteral("学历"), QStringLiteral("本科"), QStringLiteral("职业"), QStringLiteral("教师"),
                           QStringLiteral("患者分类"), QStringLiteral("普通"), QStringLiteral("电话"), QStringLiteral("010-88886666"),
                           QStringLiteral("手机"), QStringLiteral("13912345678"), QStringLiteral("邮件"), QStringLiteral("zhang@example.cn"),
                           QStringLiteral("地址"), QStringLiteral("北京市朝阳区建国路88号"), QStringLiteral("患者来源"),
                           QStringLiteral("朋友介绍"), QStringLiteral("邮编"), QStringLiteral("100022"), QStringLiteral("身份证"),
                           QStringLiteral("110105197908120011"), QStringLiteral("会员卡号"), QStringLiteral("VIP0088"),
                           QStringLiteral("会员等级"), QStringLiteral("金卡"), QStringLiteral("初诊时间"), QStringLiteral("2024-03-05"),
                           QStringLiteral("备注"), QStringLiteral("青霉素过敏"), QStringLiteral("首诊医生"), QStringLiteral("李明"),
                           QStringLiteral("口腔检查"), QStringLiteral("左上6龋齿"), QStringLiteral("简要治疗过程"),
                           QStringLiteral("根管治疗"), QStringLiteral("第二次复诊"), QStringLiteral("医生签名")}
            << QColor(Qt::red);
        // Several of these texts hold a label and its value together, so they also check that the
        // two are printed next to each other.
        QTest::newRow("revisit record") << Report::kRevisitRecord
            << QStringList{kClinic + QStringLiteral("诊所病历"), QStringLiteral("姓名: 张三丰"), QStringLiteral("病历号: 202435_17"),
                           QStringLiteral("次数: 4"), QStringLiteral("日期: 2024-03-05"), QStringLiteral("医生: 李明"),
                           QStringLiteral("主诉"), QStringLiteral("右下牙痛三天"), QStringLiteral("现病史"), QStringLiteral("冷热刺激痛"),
                           QStringLiteral("既往史"), QStringLiteral("无特殊"), QStringLiteral("检查"), QStringLiteral("右下6深龋"),
                           QStringLiteral("X光"), QStringLiteral("根尖无暗影"), QStringLiteral("诊断"), QStringLiteral("慢性牙髓炎"),
                           QStringLiteral("治疗"), QStringLiteral("开髓引流"), QStringLiteral("治疗方案"),
                           QStringLiteral("根管治疗后全冠修复"), QStringLiteral("医嘱"), QStringLiteral("一周后复诊"),
                           QStringLiteral("医生签名"), QStringLiteral("电话: 010-62345678")}
            << QColor(Qt::blue);
        // Both receipts must show these texts. The prices come from the two lines of billLines(),
        // 10 * 1 + 0.5 and 10 * 2 + 0.5, and the amount due of 200.00 is the 150.00 paid plus the
        // 50.00 owed.
        const QStringList receipt{kClinic + QStringLiteral("收费单据"), QStringLiteral("姓名: 张三丰"),
                                  QStringLiteral("单号: 202435103015123"), QStringLiteral("时间: 2024-03-05"),
                                  QStringLiteral("治疗项目1"), QStringLiteral("10.50"), QStringLiteral("治疗项目2"), QStringLiteral("20.50"),
                                  QStringLiteral("应收: 200.00"), QStringLiteral("实收: 150.00"), QStringLiteral("欠款: 50.00"),
                                  QStringLiteral("实收大写: 壹佰伍拾元整"), QStringLiteral("经手医生: 李明"),
                                  QStringLiteral("支付方式: 银行卡")};
        // The shared list is const, so a copy is extended with the heading of this template. The
        // invalid colour tells templates() that there is no picture to look for.
        QTest::newRow("simple receipt") << Report::kReceipt << (QStringList(receipt) << QStringLiteral("项目名称"))
                                        << QColor();
        QTest::newRow("itemised receipt") << Report::kItemisedReceipt
                                          << (QStringList(receipt) << QStringLiteral("明细项目") << QStringLiteral("单价")
                                                                   << QStringLiteral("数量"))
                                          << QColor();
    }
    void templates()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, texts);
        QFETCH(QColor, picture);
        TestEnv env;
        Report r(env.context(), name);
        fillDocument(r, name);
        const QString pdf = env.path(QStringLiteral("out.pdf"));
        QVERIFY(r.exportPdf(pdf));
        // A successful export may still have warned the user or left names unresolved, so both
        // channels must be empty before the page itself is read.
        QVERIFY2(env.prompter.log.isEmpty(), qPrintable(env.prompter.texts_().join(u'|')));
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems().join(u'|')));
        const ReportFixtures::PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, 1);
        // The clinic's name heads the page.
        QVERIFY(text.perPage[0].startsWith(texts.first()));
        for (const QString &t : texts)
            QVERIFY2(text.all().contains(t), qPrintable(t + QStringLiteral(" missing from:\n") + text.all()));
        // More than 100 pixels of the colour are needed, so a few stray ones do not pass for a
        // picture.
        if (picture.isValid())
            QVERIFY(colouredPixels(pdf, 0, picture) > 100);
    }

    void pdfTextReadsAsShown()
    {
        // CJK fonts share these glyphs with the Kangxi radicals and their simplified
        // forms; a saved PDF must still be searchable for the words themselves.
        const QString words = QStringLiteral("口腔诊所 牙齿 金额 生日 门诊 长 见 车 马 鱼 页 风 贝 言 食 麦");
        TestEnv env;
        const QString pdf = env.path(QStringLiteral("words.pdf"));
        QString error;
        QVERIFY(Report::writePdfFile(pdf, QStringLiteral("words"), [&](QPagedPaintDevice *device) {
            QPainter p(device);
            p.setFont(Report::defaultFont());
            // The tab is drawn along with the spaces because the two can share a glyph. If that
            // glyph were read back as a tab, the spaces between the words would change and the
            // startsWith() check below would fail.
            p.drawText(QPointF(200, 400), words + QLatin1Char('\t') + QStringLiteral("合计"));
            return 1;
        }, &error));
        const QString text = readPdf(pdf).all().trimmed();
        QVERIFY2(text.startsWith(words), qPrintable(text));
        // The range 2E80 to 2FDF holds the CJK radicals supplement and the Kangxi radicals. They
        // look like ordinary characters but do not match them in a search, so none may remain.
        for (const QChar c : text)
            QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF, qPrintable(text));
    }

    void pdfTextMapsOnlyDestinations()
    {
        // Source codes are glyph numbers and stay; a range counting up from one
        // destination stays whole; a tab sharing the space's glyph reads as a space.
        QByteArray pdf = "1 0 obj\n<< /ToUnicode 2 0 R >>\nendobj\n2 0 obj\n<< /Length 99 >>\nstream\n"
                         "2 beginbfrange\n<2F1D> <2F1D> <2F1D>\n<0001> <0003> [<2F1D> <0009> <2EEE>]\n"
                         "<0010> <0012> <2F00>\nendbfrange\n1 beginbfchar\n<2F1D> <2F8F>\nendbfchar\n"
                         "endstream\nendobj\n";
        // A PDF locates its objects by byte offset and gives each stream a length, so the repair
        // has to overwrite codes in place. Old and new codes both have four hex digits, which
        // keeps the size unchanged.
        const qsizetype size = pdf.size();
        // The repair works on the buffer in place. In this fragment the first object points to the
        // second as its ToUnicode map.
        PdfText::repair(pdf);
        QCOMPARE(pdf.size(), size);
        // In the first range only the third code changes, from 2F1D to 53E3, though all three were
        // equal. In the bracketed list each destination stands alone: 2F1D becomes 53E3, the tab
        // 0009 becomes 0020 and 2EEE becomes 9F7F. The last range stands for 2F00, 2F01 and 2F02,
        // which a new starting value would not map one by one.
        QVERIFY2(pdf.contains("<2F1D> <2F1D> <53E3>\n<0001> <0003> [<53E3> <0020> <9F7F>]\n<0010> <0012> <2F00>\n"),
                 pdf.constData());
        // In a bfchar line the second code is the destination, so 2F8F becomes 884C while the
        // source code 2F1D is kept.
        QVERIFY2(pdf.contains("<2F1D> <884C>\n"), pdf.constData());
    }

    void patientWithoutPhoto()
    {
        TestEnv env;
        Report r(env.context(), Report::kPatientRecord);
        ReportDataset p = patient();
        // The fixture's photo is the red picture that templates() looks for. With its bytes
        // emptied, no red pixel may be left on the page, yet the caption of the photo must still
        // print.
        p.setValue(0, QStringLiteral("hz_Photo"), QByteArray());
        r.setDataset(Report::kMaster, p);
        r.setDataset(Report::kCompany, company());
        const QString pdf = env.path(QStringLiteral("out.pdf"));
        QVERIFY(r.exportPdf(pdf));
        QCOMPARE(colouredPixels(pdf, 0, Qt::red), 0);
        QVERIFY(readPdf(pdf).all().contains(QStringLiteral("相片")));
    }

    void lineBlockPages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("severalPages");
        // Both receipts run with no line, with one, and with 60, which is more than a page holds.
        for (const QString &name : {Report::kReceipt, Report::kItemisedReceipt}) {
            QTest::addRow("%s 0", qPrintable(name)) << name << 0 << false;
            QTest::addRow("%s 1", qPrintable(name)) << name << 1 << false;
            QTest::addRow("%s 60", qPrintable(name)) << name << 60 << true;
        }
    }
    void lineBlockPages()
    {
        QFETCH(QString, name);
        QFETCH(int, lines);
        QFETCH(bool, severalPages);
        TestEnv env;
        Report r(env.context(), name);
        fillDocument(r, name);
        const QString itemField = name == Report::kItemisedReceipt ? QStringLiteral("明细项目") : QStringLiteral("项目名称");
        // This has to come after fillDocument(), which sets the same dataset to two lines.
        r.setDataset(Report::kLines, billLines(lines, itemField, true));
        const QString pdf = env.path(QStringLiteral("out.pdf"));
        QVERIFY(r.exportPdf(pdf));
        const ReportFixtures::PdfText text = readPdf(pdf);
        QCOMPARE(text.pages > 1, severalPages);
        const QString all = text.all();
        for (int i = 1; i <= lines; ++i) {
            const QString item = QStringLiteral("治疗项目%1 ").arg(i);
            QVERIFY2(all.count(item) == 1, qPrintable(item)); // each line once, none lost at a break
        }
        QVERIFY(!all.contains(QStringLiteral("治疗项目%1 ").arg(lines + 1)));
        // The total belongs after the lines, so it must be on the last page however many pages
        // there are.
        QVERIFY(text.perPage.last().contains(QStringLiteral("实收大写: 壹佰伍拾元整")));
        for (int p = 0; p < text.pages; ++p) {
            // Column headings repeat on every page; pages are numbered when there are several.
            QVERIFY(text.perPage[p].contains(itemField));
            // Comparing with severalPages works both ways: several pages must each carry their
            // number, and a single page must carry none.
            QCOMPARE(text.perPage[p].contains(QStringLiteral("第 %1 页 共 %2 页").arg(p + 1).arg(text.pages)), severalPages);
        }
    }

    void missingTemplate()
    {
        TestEnv env;
        // The removal itself must succeed, which proves the template was there and that its
        // absence causes what follows.
        QVERIFY(QFile::remove(env.folder.reportFile(Report::kReceipt)));
        Report r(env.context(), Report::kReceipt);
        fillDocument(r, Report::kReceipt);
        const QString pdf = env.path(QStringLiteral("out.pdf"));
        QVERIFY(!r.exportPdf(pdf));
        // A failed export must not leave a file behind.
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!r.preview());   // no dialog is opened: the test would hang
        QVERIFY(!r.print());
        QVERIFY(!r.edit());
        // Export, preview, print and edit each fail once and each warn once, which makes four
        // entries.
        QCOMPARE(env.prompter.log.size(), 4);
        for (const auto &e : env.prompter.log) {
            QCOMPARE(e.kind, ScriptedPrompter::Kind::Warn);
            // The path in the message uses the separators of the platform, so the expected path is
            // converted before it is searched for.
            QVERIFY2(e.text.contains(QDir::toNativeSeparators(env.folder.reportFile(Report::kReceipt))), qPrintable(e.text));
            QVERIFY(e.text.startsWith(QStringLiteral("找不到报表模板文件")));
        }
    }

    void unknownPlaceholderPrintsEmpty()
    {
        TestEnv env;
        // Opening for writing empties the shipped template, and closing flushes the new text, so
        // both must happen before the report reads the file.
        QFile f(env.folder.reportFile(Report::kReceipt));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One good field stands beside a misspelt field and an unknown function, to show that a
        // fault empties its own tag and leaves the rest of the page alone.
        f.write("<p>姓名:[{{Master.患者}}] 年龄:[{{Master.hz_agge}}] [{{Totally(1)}}]</p>");
        f.close();
        Report r(env.context(), Report::kReceipt);
        fillDocument(r, Report::kReceipt);
        const QString pdf = env.path(QStringLiteral("out.pdf"));
        QVERIFY(r.exportPdf(pdf));
        // Faults in a template do not interrupt the user. They are found through problems() alone.
        QVERIFY(env.prompter.log.isEmpty());
        QCOMPARE(r.problems(), QStringList({QStringLiteral("未知的字段: Master.hz_agge"), QStringLiteral("未知的函数: Totally")}));
        QCOMPARE(readPdf(pdf).all().trimmed(), QStringLiteral("姓名:[张三丰] 年龄:[] []"));
    }

    void valuesPrintAsTyped()
    {
        TestEnv env;
        Report r(env.context(), Report::kReceipt);
        fillDocument(r, Report::kReceipt);
        ReportDataset header = billHeader();
        // The name contains markup and an ampersand. The page must show these characters
        // literally, not a name in bold.
        header.setValue(0, QStringLiteral("患者"), QStringLiteral("<b>王&李</b>"));
        r.setDataset(Report::kMaster, header);
        const QString pdf = env.path(QStringLiteral("out.pdf"));
        QVERIFY(r.exportPdf(pdf));
        QVERIFY(readPdf(pdf).all().contains(QStringLiteral("姓名: <b>王&李</b>")));
    }

    void templateInGbk()
    {
        // Older editors on Windows save in the local code page.
        const QString text = QStringLiteral("<p>收费单据 {{Title}}</p>");
        QCOMPARE(Report::decodeTemplate(QStringEncoder("GBK").encode(text)), text);
        // The byte order mark must be removed, or the decoded text would start with an extra
        // character and differ from the original.
        QCOMPARE(Report::decodeTemplate(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
    }

    void previewShowsThePagesAndExports()
    {
        TestEnv env;
        Report r(env.context(), Report::kReceipt);
        fillDocument(r, Report::kReceipt);
        // Sixty lines replace the two from fillDocument(), so that the preview has more than one
        // page to count.
        r.setDataset(Report::kLines, billLines(60, QStringLiteral("项目名称"), false));
        const QString pdf = env.path(QStringLiteral("chosen"));
        // The answer must be queued before preview() runs, because the file chooser is asked for
        // while the preview is still open.
        env.prompter.files << pdf;
        int pages = -1;
        QString title;
        // preview() blocks until its dialog closes, so the checks are scheduled beforehand and run
        // inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            // With no dialog open, the page count stays at -1 and the check on it below fails.
            if (!dlg)
                return;
            title = dlg->windowTitle();
            if (auto *w = dlg->findChild<QPrintPreviewWidget *>())
                pages = w->pageCount();
            // The export has to be triggered before reject() closes the dialog. Its action is
            // found by object name, so renaming it breaks this test.
            if (auto *a = dlg->findChild<QAction *>(QStringLiteral("actExportPdf")))
                a->trigger();
            dlg->reject();
        });
        // Closing the preview without printing still counts as success; false is for a preview
        // that could not be shown.
        QVERIFY(r.preview());
        QCOMPARE(title, QStringLiteral("打印预览"));
        QVERIFY(pages >= 2);
        // The file chooser's answer gets the .pdf it lacked.
        QCOMPARE(env.prompter.log.size(), 1);
        QCOMPARE(env.prompter.log.first().kind, ScriptedPrompter::Kind::SaveFile);
        // The exported file must have as many pages as the preview displayed, so both must lay the
        // report out alike.
        QCOMPARE(readPdf(pdf + QStringLiteral(".pdf")).pages, pages);
    }
};

CLINIC_TEST(ReportTest)
#include "ReportTest.moc"
