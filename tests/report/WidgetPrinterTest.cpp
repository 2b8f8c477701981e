/*
 * Prints a live panel of widgets through WidgetPrinter and checks which parts of it reach the
 * paper. Receipt builds a panel with several kinds of control at fixed positions, so the tests can
 * look for both texts and single pixels. Most tests export to PDF and read the text back, one
 * paints straight into an image to examine colours, and one opens the preview dialog. The panel is
 * shown first, and exclusions, title and caption are set before anything is printed.
 */
#include "support/TestMain.h"

#include "support/ReportFixtures.h"
#include "framework/WidgetPrinter.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace ReportFixtures;

// A window's receipt panel printed as it stands: labels as drawn, edit fields
// as plain values, buttons and set-aside controls left out.
class WidgetPrinterTest : public QObject {
    Q_OBJECT

    struct Receipt {
        // The controls below are children of this panel and are deleted with it, so the raw
        // pointers own nothing and end with the Receipt.
        QWidget panel;
        QLabel *title, *paidLabel;
        QLineEdit *paid;
        QComboBox *method;
        QDateEdit *date;
        QPlainTextEdit *memo;
        QTextEdit *note;
        QPushButton *save;
        QSpinBox *titlePos;

        Receipt()
        {
            panel.resize(620, 260);
            // The strong frame and background colours make the edit field easy to recognise on
            // screen, so editFramesArePaintedOver() can prove they are gone on paper.
            panel.setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid rgb(0, 0, 160); background: rgb(255, 255, 200); }"));
            title = new QLabel(QStringLiteral("康乐口腔收费单据"), &panel);
            title->setGeometry(200, 10, 240, 30);
            paidLabel = new QLabel(QStringLiteral("实收:"), &panel);
            paidLabel->setGeometry(20, 60, 60, 24);
            paid = new QLineEdit(QStringLiteral("200.00"), &panel);
            paid->setGeometry(80, 60, 140, 24);
            (new QLabel(QStringLiteral("支付方式:"), &panel))->setGeometry(240, 60, 80, 24);
            method = new QComboBox(&panel);
            method->addItems({QStringLiteral("现金"), QStringLiteral("银行卡")});
            // The second entry is selected, so a printout that contains the first one has listed
            // the choices instead of the value.
            method->setCurrentIndex(1);
            method->setGeometry(320, 60, 120, 24);
            (new QLabel(QStringLiteral("日期:"), &panel))->setGeometry(20, 100, 60, 24);
            date = new QDateEdit(QDate(2024, 3, 5), &panel);
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            date->setGeometry(80, 100, 140, 24);
            (new QLabel(QStringLiteral("备注说明:"), &panel))->setGeometry(20, 140, 80, 24);
            memo = new QPlainTextEdit(QStringLiteral("分两次付清"), &panel);
            memo->setGeometry(100, 140, 300, 60);
            note = new QTextEdit(&panel);
            // The bold part splits the sentence into three runs, which must still read as one
            // unbroken text in the PDF.
            note->setHtml(QStringLiteral("<p>患者<b>签字</b>确认</p>"));
            note->setGeometry(100, 205, 300, 40);
            save = new QPushButton(QStringLiteral("保存"), &panel);
            save->setGeometry(480, 210, 100, 30);
            titlePos = new QSpinBox(&panel);
            titlePos->setRange(0, 999);
            // The number 417 occurs nowhere else on the panel, so finding it in the PDF means that
            // the spin box was printed.
            titlePos->setValue(417);
            titlePos->setGeometry(480, 10, 100, 24);
            // Child widgets become visible only when their parent is shown.
            panel.show();
        }
    };

private slots:
    void printsValuesAsText()
    {
        TestEnv env;
        Receipt r;
        WidgetPrinter printer(env.context(), &r.panel);
        // The spin box is visible like the other controls, so it has to be excluded by hand before
        // the export.
        printer.exclude(r.titlePos);
        const QString pdf = env.path(QStringLiteral("receipt.pdf"));
        QVERIFY(printer.exportPdf(pdf));
        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, 1);
        for (const char *t : {"康乐口腔收费单据", "实收:", "200.00", "支付方式:", "银行卡", "日期:", "2024-03-05", "备注说明:", "分两次付清", "患者签字确认"})
            QVERIFY2(text.all().contains(QString::fromUtf8(t)), t);
        QVERIFY(!text.all().contains(QStringLiteral("保存")));
        QVERIFY(!text.all().contains(QStringLiteral("417")));
        QVERIFY(!text.all().contains(QStringLiteral("现金")));
        QVERIFY(env.prompter.log.isEmpty());
    }

    void editFramesArePaintedOver()
    {
        TestEnv env;
        Receipt r;
        WidgetPrinter printer(env.context(), &r.panel);
        // On a screen with a pixel ratio above 1 the grab is larger than the panel. Scaling it
        // back makes pixel positions agree with widget geometry.
        const QImage screen = r.panel.grab().toImage().convertToFormat(QImage::Format_RGB32)
                                  .scaled(r.panel.size());
        QImage paper(r.panel.size(), QImage::Format_RGB32);
        // The paper starts grey, so any white found later must have been painted by the printer.
        paper.fill(Qt::gray);
        {
            // The inner block ends the painter before the image is read.
            QPainter p(&paper);
            printer.paintPanel(p);
        }
        const QRect edit = r.paid->geometry();
        // The frame and the field's own background are on screen, not on paper.
        const QPoint frame(edit.left() + 1, edit.center().y());
        // The frame is 2 pixels wide, so one pixel in from the left edge lies on it, while 4
        // pixels in from the right lies past it and clear of the short text on the left.
        const QPoint inside(edit.right() - 4, edit.center().y());
        // The screen is checked first, as white on paper proves nothing unless these points really
        // show the frame and the background.
        QCOMPARE(screen.pixelColor(frame), QColor(0, 0, 160));
        QCOMPARE(screen.pixelColor(inside), QColor(255, 255, 200));
        QCOMPARE(paper.pixelColor(frame), QColor(Qt::white));
        QCOMPARE(paper.pixelColor(inside), QColor(Qt::white));
        // ... while its value is there as dark text.
        int dark = 0;
        // Each pixel with a grey value under 100 adds one. The blue frame would count too, with a
        // value of 25, so the check above that it is white gives this count its meaning.
        for (int x = edit.left(); x <= edit.right(); ++x)
            for (int y = edit.top(); y <= edit.bottom(); ++y)
                dark += qGray(paper.pixel(x, y)) < 100;
        QVERIFY(dark > 20);
        // The button is left out: nothing is drawn where it stands.
        const QRect button = r.save->geometry();
        // Sampling each third pixel is enough to find a drawn button and keeps the loop short.
        for (int x = button.left(); x <= button.right(); x += 3)
            for (int y = button.top(); y <= button.bottom(); y += 3)
                QCOMPARE(paper.pixelColor(x, y), QColor(Qt::white));
    }

    void pagesAndTitle_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("pages");
        QTest::newRow("receipt") << QSize(620, 260) << 1;
        // Width is fitted to the page by shrinking, so a wide panel stays on one page. Height is
        // divided instead, and the tall panel below takes three.
        QTest::newRow("wider than the page") << QSize(2400, 400) << 1;
        QTest::newRow("taller than a page") << QSize(600, 2600) << 3;
    }
    void pagesAndTitle()
    {
        QFETCH(QSize, size);
        QFETCH(int, pages);
        TestEnv env;
        QWidget panel;
        panel.resize(size);
        auto *top = new QLabel(QStringLiteral("期初应付"), &panel);
        top->setGeometry(10, 10, 200, 24);
        auto *bottom = new QLabel(QStringLiteral("期末应付"), &panel);
        // This label ends 10 pixels from the right and bottom edges: on the 600 by 2600 panel it
        // starts at 390, 2566. Any cut at either side would lose it.
        bottom->setGeometry(size.width() - 210, size.height() - 34, 200, 24);
        panel.show();
        WidgetPrinter printer(env.context(), &panel);
        printer.setTitle(QStringLiteral("患者历史缴费清单"));
        printer.setCaption(QStringLiteral("日期区间:2024-02-04--2024-03-05"));
        const QString pdf = env.path(QStringLiteral("statement.pdf"));
        QVERIFY(printer.exportPdf(pdf));
        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, pages);
        // The title and the caption are not part of the panel and must be repeated on each page.
        for (const QString &page : text.perPage) {
            QVERIFY(page.contains(QStringLiteral("患者历史缴费清单")));
            QVERIFY(page.contains(QStringLiteral("日期区间:2024-02-04--2024-03-05")));
        }
        // Nothing is cut off: the first and the last corner both print.
        QVERIFY(text.perPage.first().contains(QStringLiteral("期初应付")));
        QVERIFY(text.perPage.last().contains(QStringLiteral("期末应付")));
    }

    void preview()
    {
        TestEnv env;
        Receipt r;
        WidgetPrinter printer(env.context(), &r.panel);
        int pages = -1;
        // The timer fires inside the dialog's event loop, as preview() does not return until the
        // dialog closes. If no dialog opens, the count stays at -1 and the last check fails.
        QTimer::singleShot(0, [&] {
            if (auto *dlg = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
                if (auto *w = dlg->findChild<QPrintPreviewWidget *>())
                    pages = w->pageCount();
                dlg->reject();
            }
        });
        QVERIFY(printer.preview());
        QCOMPARE(pages, 1);
    }
};

CLINIC_TEST(WidgetPrinterTest)
#include "WidgetPrinterTest.moc"
