/*
 * Checks turning, cropping, resizing and naming of pictures, first as plain functions on QImage
 * and then through the buttons of the adjustment windows. The windows receive JPEG data, change
 * their picture step by step and give it back through picture() or pictureJpeg(). In the long
 * window test the steps build on one another: each click starts from the picture the previous ones
 * left, so their order matters. Messages and file names pass through the scripted prompter of
 * TestEnv, and the cropped part passes through the clipboard.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"

#include "pictures/PictureOps.h"
#include "pictures/PictureView.h"
#include "pictures/TfmBigPic.h"
#include "pictures/TfmImageTZ.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

// Picture adjustment: the operations on QImage and the two windows around them.
class PictureOpsTest : public QObject {
    Q_OBJECT

    // A picture whose corners differ, so turns and crops can be told apart.
    static QImage sample(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        // For 40 x 30 the blocks are 10 x 7 pixels. The bottom right corner stays white, which
        // makes it the fourth distinct corner.
        p.fillRect(0, 0, w / 4, h / 4, Qt::red);
        p.fillRect(w - w / 4, 0, w / 4, h / 4, Qt::blue);
        p.fillRect(0, h - h / 4, w / 4, h / 4, Qt::green);
        return img;
    }

private slots:
    void rotation()
    {
        const QImage img = sample(40, 30);
        QImage r = img;
        // Quarter turns move pixels without blending them, so four of them must give back exactly
        // the same image.
        for (int i = 0; i < 4; ++i)
            r = PictureOps::rotateRight(r);
        QCOMPARE(r, img);
        QImage l = img;
        for (int i = 0; i < 4; ++i)
            l = PictureOps::rotateLeft(l);
        QCOMPARE(l, img);
        QCOMPARE(PictureOps::rotateLeft(PictureOps::rotateRight(img)), img);
        // Clockwise: the top-left red corner goes to the top right.
        const QImage cw = PictureOps::rotateRight(img);
        // Width and height change places: the pixel at (0, 0) of the 40 x 30 picture lands at (29,
        // 0) clockwise and at (0, 39) the other way.
        QCOMPARE(cw.size(), QSize(30, 40));
        QCOMPARE(QColor(cw.pixel(29, 0)), QColor(Qt::red));
        QCOMPARE(QColor(PictureOps::rotateLeft(img).pixel(0, 39)), QColor(Qt::red));
    }

    void cropAndResize_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("expected"); // invalid: refused
        QTest::newRow("1600 x 1200 to 400") << QSize(1600, 1200) << 400 << QSize(400, 300);
        // 200 * 100 / 300 is 66.7, cut to 66.
        QTest::newRow("height truncated") << QSize(300, 200) << 100 << QSize(100, 66);
        QTest::newRow("enlarging") << QSize(100, 70) << 300 << QSize(300, 210);
        QTest::newRow("portrait") << QSize(768, 1024) << 384 << QSize(384, 512);
        QTest::newRow("zero width") << QSize(100, 70) << 0 << QSize();
        QTest::newRow("negative width") << QSize(100, 70) << -5 << QSize();
        // 10 * 50 / 1000 is 0.5 and truncates to 0. Here that is refused, unlike the import of a
        // thin strip, which keeps one row.
        QTest::newRow("height below one pixel") << QSize(1000, 10) << 50 << QSize();
    }
    void cropAndResize()
    {
        QFETCH(QSize, source);
        QFETCH(int, width);
        QFETCH(QSize, expected);
        QCOMPARE(PictureOps::resizedSize(source, width), expected);
        const QImage img = PictureOps::resizeToWidth(QImage(source, QImage::Format_RGB32), width);
        // A refused size is QSize(), that is -1 x -1, while the null image returned for it reports
        // 0 x 0. The two cannot be compared directly.
        QCOMPARE(img.size(), expected.isValid() ? expected : QSize(0, 0));
    }

    void crop()
    {
        const QImage img = sample(200, 100);
        QCOMPARE(PictureOps::crop(img, QRect(10, 20, 50, 30)).size(), QSize(50, 30));
        // Partly off the picture: only the part on it.
        QCOMPARE(PictureOps::crop(img, QRect(180, 90, 50, 50)).size(), QSize(20, 10));
        // A rectangle wholly off the picture leaves nothing to copy and gives a null image.
        QVERIFY(PictureOps::crop(img, QRect(300, 300, 10, 10)).isNull());
        // The red block of a 200 x 100 sample is 50 x 25, so a crop from the origin must be red in
        // its middle.
        QCOMPARE(QColor(PictureOps::crop(img, QRect(0, 0, 10, 10)).pixel(5, 5)), QColor(Qt::red));
    }

    void namesAndTitles()
    {
        QCOMPARE(PictureOps::sizeTitle(QSize(1024, 768)), QStringLiteral("图像调整 大小:1024 X 768"));
        QCOMPARE(PictureOps::jpegFileName(QStringLiteral("/tmp/a")), QStringLiteral("/tmp/a.jpg"));
        // An existing suffix counts in any case, so no second one is appended.
        QCOMPARE(PictureOps::jpegFileName(QStringLiteral("/tmp/a.JPG")), QStringLiteral("/tmp/a.JPG"));
        // The width needs a factor of 0.5 and the height would allow 1.0; the smaller one wins so
        // that the whole picture fits.
        QCOMPARE(PictureOps::fitZoom(QSize(1000, 500), QSize(500, 500)), 0.5);
        const QImage back = PictureOps::fromData(PictureOps::toJpeg(sample(64, 48)));
        QCOMPARE(back.size(), QSize(64, 48));
    }

    void adjustmentWindow()
    {
        TestEnv env;
        TfmImageTZ w(env.context(), nullptr, PictureOps::toJpeg(sample(1024, 768)));
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("1024 X 768")));
        QCOMPARE(w.windowTitle(), QStringLiteral("图像调整 大小:1024 X 768"));
        w.show();
        QVERIFY(w.pnlResize->isHidden());
        w.chkResize->setChecked(true);
        QVERIFY(!w.pnlResize->isHidden());
        // The later click on btnResize relies on this preset: 1024 x 768 becomes 400 x 300.
        QCOMPARE(w.edtWidth->text(), QStringLiteral("400"));

        QTest::mouseClick(w.btnRotateRight, Qt::LeftButton);
        QCOMPARE(w.picture().size(), QSize(768, 1024));
        QCOMPARE(w.windowTitle(), QStringLiteral("图像调整 大小:768 X 1024"));
        QTest::mouseClick(w.btnRotateLeft, Qt::LeftButton);
        QCOMPARE(w.picture().size(), QSize(1024, 768));

        QTest::mouseClick(w.btnResize, Qt::LeftButton);
        QCOMPARE(w.picture().size(), QSize(400, 300));

        w.edtWidth->setText(QStringLiteral("0"));
        QTest::mouseClick(w.btnResize, Qt::LeftButton);
        QCOMPARE(env.prompter.last(), QStringLiteral("宽度必须是1到10000之间的整数!"));
        // The refused width must leave the earlier result untouched.
        QCOMPARE(w.picture().size(), QSize(400, 300));

        // Crop without a selection is refused; with one it goes through the clipboard.
        QTest::mouseClick(w.btnGetCrop, Qt::LeftButton);
        QCOMPARE(env.prompter.last(), QStringLiteral("请先用鼠标在图像上框选要裁剪的区域!"));
        // The selection counts in picture pixels, so the clipboard image is 100 x 50 whatever the
        // zoom. The picture itself takes that size after btnApplyCrop.
        w.ImageEnView1->setSelection(QRect(10, 20, 100, 50));
        QTest::mouseClick(w.btnGetCrop, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(100, 50));
        QTest::mouseClick(w.btnApplyCrop, Qt::LeftButton);
        QCOMPARE(w.picture().size(), QSize(100, 50));
        QCOMPARE(w.windowTitle(), QStringLiteral("图像调整 大小:100 X 50"));

        // This first step moves the zoom away from wherever it stood, so that the return to 1.0 is
        // a real test of btnActual.
        QTest::mouseClick(w.btnZoomIn, Qt::LeftButton);
        QTest::mouseClick(w.btnActual, Qt::LeftButton);
        QCOMPARE(w.ImageEnView1->zoom(), 1.0);
        QTest::mouseClick(w.btnZoomIn, Qt::LeftButton);
        QCOMPARE(w.ImageEnView1->zoom(), 2.0);
        // Each step halves or doubles: from 2.0 two steps out lead over 1.0 to 0.5.
        QTest::mouseClick(w.btnZoomOut, Qt::LeftButton);
        QTest::mouseClick(w.btnZoomOut, Qt::LeftButton);
        QCOMPARE(w.ImageEnView1->zoom(), 0.5);

        // Saved as JPEG with ".jpg" appended.
        env.prompter.files.enqueue(env.path(QStringLiteral("saved")));
        // The file name is queued before the click because the save asks for it while the click is
        // being handled.
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QCOMPARE(QImage(env.path(QStringLiteral("saved.jpg"))).size(), QSize(100, 50));
        QCOMPARE(PictureOps::fromData(w.pictureJpeg()).size(), QSize(100, 50));
    }

    void rubberBandSelection()
    {
        TestEnv env;
        TfmImageTZ w(env.context(), nullptr, PictureOps::toJpeg(sample(400, 300)));
        w.show();
        // The view needs its final layout before scene points are mapped to the viewport, or the
        // mouse positions would be off.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        PictureView *v = w.ImageEnView1;
        // At zoom 1.0 one viewport pixel is one picture pixel, so rounding cannot shift the
        // selection.
        v->setZoom(1.0);
        const QPoint a = v->mapFromScene(QPointF(20, 30));
        const QPoint b = v->mapFromScene(QPointF(120, 90));
        QTest::mousePress(v->viewport(), Qt::LeftButton, {}, a);
        // A move event names no button of its own; the held left button is passed in the state of
        // the buttons, which marks it as a drag.
        QMouseEvent move(QEvent::MouseMove, b, v->viewport()->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v->viewport(), &move);
        QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, b);
        // The far point is not included: 120 - 20 gives 100 and 90 - 30 gives 60, not 101 x 61.
        QCOMPARE(v->selection(), QRect(20, 30, 100, 60));
    }

    void largePictureHidesCropAndResize()
    {
        TestEnv env;
        TfmBigPic w(env.context(), nullptr, PictureOps::toJpeg(sample(640, 480)));
        QCOMPARE(w.windowTitle(), QStringLiteral("图像调整 大小:640 X 480"));
        QCOMPARE(w.size(), QSize(809, 609));
        // This window is not shown, so isVisible() would be false for every button. isHidden()
        // tells those hidden on purpose from btnRotateLeft, which would appear with the window.
        QVERIFY(w.btnGetCrop->isHidden());
        QVERIFY(w.btnApplyCrop->isHidden());
        QVERIFY(w.chkResize->isHidden());
        QVERIFY(!w.btnRotateLeft->isHidden());
        // Unchanged picture comes back as it was (re-encoded).
        QCOMPARE(PictureOps::fromData(w.pictureJpeg()).size(), QSize(640, 480));
    }
};

CLINIC_TEST(PictureOpsTest)
#include "PictureOpsTest.moc"
