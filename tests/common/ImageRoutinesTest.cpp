/*
 * Checks thumbnail making through real files in a temporary folder, and the framed stretching of
 * one bitmap into another in memory. The thumbnail cases save a picture, pass its path on and load
 * the result again, so the path, the size and the failure result are all covered.
 */
#include "support/TestMain.h"

#include "common/ImageRoutines.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class ImageRoutinesTest : public QObject {
    Q_OBJECT
private slots:
    void thumbnail_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("narrow kept") << QSize(150, 100) << 200 << QSize(150, 100);
        QTest::newRow("scaled down") << QSize(1600, 1200) << 200 << QSize(200, 150);
        // 199 * 200 / 300 is 132.67; the fraction is dropped, where rounding would give 133.
        QTest::newRow("height truncated") << QSize(300, 199) << 200 << QSize(200, 132);
    }
    void thumbnail()
    {
        QFETCH(QSize, source);
        QFETCH(int, maxWidth);
        QFETCH(QSize, expected);
        QTemporaryDir dir;
        QImage img(source, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString in = dir.filePath(QStringLiteral("in.png"));
        QVERIFY(img.save(in));
        const QString out = MakeThumbnail(in, maxWidth, dir.path());
        QCOMPARE(out, dir.filePath(QStringLiteral("tmpx.jpg")));
        QImage back(out);
        // Only the size is compared, since JPEG is lossy and pixels may differ from the red
        // source.
        QCOMPARE(back.size(), expected);
    }
    void notAPicture()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(MakeThumbnail(dir.filePath(QStringLiteral("missing.jpg")), 200, dir.path(), &error).isEmpty());
        QVERIFY(!error.isEmpty());
        QVERIFY(MakeThumbnail(QString(), 200, dir.path()).isEmpty());
    }
    void frame()
    {
        QImage target(10, 10, QImage::Format_RGB32);
        QImage src(2, 2, QImage::Format_RGB32);
        src.fill(Qt::white);
        StretchCopyBitmap(target, src, Qt::blue);
        QCOMPARE(QColor(target.pixel(0, 0)), QColor(Qt::blue));
        // The source has just 2 x 2 pixels, so white at (5, 5) shows that it was stretched.
        QCOMPARE(QColor(target.pixel(5, 5)), QColor(Qt::white));
    }
};

CLINIC_TEST(ImageRoutinesTest)
#include "ImageRoutinesTest.moc"
