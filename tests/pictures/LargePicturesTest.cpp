#include "support/LargePictures.h"
#include "support/TestMain.h"

#include "common/ImageRoutines.h"
#include "pictures/PatientPictures.h"
#include "pictures/PictureOps.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

// Photos as cameras and phones take them (48 megapixels and more) are taken in
// at the size that is stored, without the whole picture in memory; a picture
// that could not be decoded at any sensible size is refused.
class LargePicturesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    const QColor m_colour{30, 110, 190};

    QString file(const QString &name) const { return m_dir.filePath(name); }

    // The reader's own memory: what the process held at most while work ran,
    // above what it held before. -1 where the system does not tell.
    template <typename Work>
    static qint64 peakGrowthKiB(Work work)
    {
        const bool measured = LargePictures::resetPeakMemory();
        const qint64 before = LargePictures::residentMemoryKiB();
        work();
        return measured && before > 0 ? LargePictures::peakMemoryKiB() - before : -1;
    }

    static QSize jpegSize(const QByteArray &data)
    {
        QBuffer b;
        b.setData(data);
        b.open(QIODevice::ReadOnly);
        QImageReader r(&b);
        return r.format() == "jpeg" ? r.size() : QSize();
    }

    static bool near(const QColor &a, const QColor &b)
    {
        return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
    }

private slots:
    void initTestCase()
    {
        // Made once for the whole run; each is well under a megabyte on disk.
        QVERIFY(m_dir.isValid());
        QVERIFY(LargePictures::writePlainJpeg(file(QStringLiteral("8000x6000.jpg")), QSize(8000, 6000), m_colour));
        QVERIFY(LargePictures::writePlainJpeg(file(QStringLiteral("12000x9000.jpg")), QSize(12000, 9000), m_colour));
        QVERIFY(LargePictures::writePlainJpeg(file(QStringLiteral("bomb.jpg")), QSize(65000, 65000), m_colour, true));
        QVERIFY(LargePictures::writePngHeader(file(QStringLiteral("bomb20000.png")), QSize(20000, 20000)));
        QVERIFY(LargePictures::writePngHeader(file(QStringLiteral("bomb10000.png")), QSize(10000, 10000)));
    }

    void cameraPhotosAreStoredEightHundredWide_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("8000x6000 (48 MP)") << QStringLiteral("8000x6000.jpg");
        QTest::newRow("12000x9000 (108 MP)") << QStringLiteral("12000x9000.jpg");
    }
    void cameraPhotosAreStoredEightHundredWide()
    {
        QFETCH(QString, name);
        PatientPictures::Imported in;
        const qint64 growth = peakGrowthKiB([&] { in = PatientPictures::importFile(file(name)); });
        QVERIFY2(in.error.isEmpty(), qPrintable(in.error));
        QCOMPARE(in.size, QSize(800, 600));
        QCOMPARE(jpegSize(in.jpeg), QSize(800, 600));
        const QImage stored = PictureOps::fromData(in.jpeg);
        QVERIFY(near(stored.pixelColor(400, 300), m_colour));
        // Decoded whole, the smaller one alone would hold 183 MB.
        if (growth >= 0)
            QVERIFY2(growth < 64 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(growth)));
    }

    // The patient's own photo ("载入文件") takes a camera's photo too.
    void patientPhotoFromACameraPhoto()
    {
        QString error;
        const QString out = MakeThumbnail(file(QStringLiteral("8000x6000.jpg")), 200, m_dir.path(), &error);
        QVERIFY2(!out.isEmpty(), qPrintable(error));
        QImageReader r(out);
        QCOMPARE(r.size(), QSize(200, 150));
    }

    // Thumbnails of the revisit window and of the pictures page.
    void thumbnailOfACameraPhoto()
    {
        QFile f(file(QStringLiteral("12000x9000.jpg")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        QImage thumb;
        const qint64 growth = peakGrowthKiB([&] { thumb = PatientPictures::thumbnail(data, QSize(110, 90)); });
        QCOMPARE(thumb.size(), QSize(110, 82));
        QVERIFY(near(thumb.pixelColor(55, 41), m_colour));
        if (growth >= 0)
            QVERIFY2(growth < 64 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(growth)));
    }

    // A header claiming a picture no decoding could hold is refused before
    // anything is decoded, at the import as at a thumbnail.
    void decompressionBombsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("JPEG 65000x65000") << QStringLiteral("bomb.jpg");
        QTest::newRow("PNG 20000x20000") << QStringLiteral("bomb20000.png");
        // Below the pixel bound, but a PNG decodes whole: Qt's allocation limit refuses it.
        QTest::newRow("PNG 10000x10000") << QStringLiteral("bomb10000.png");
    }
    void decompressionBombsAreRefused()
    {
        QFETCH(QString, name);
        PatientPictures::Imported in;
        const qint64 growth = peakGrowthKiB([&] { in = PatientPictures::importFile(file(name)); });
        QVERIFY2(in.error.startsWith(QStringLiteral("无法识别的图片文件: ")), qPrintable(in.error));
        QVERIFY(in.jpeg.isEmpty());
        if (growth >= 0)
            QVERIFY2(growth < 32 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(growth)));
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(PatientPictures::thumbnail(f.readAll(), QSize(110, 90)).isNull());
    }
};

CLINIC_TEST(LargePicturesTest)
#include "LargePicturesTest.moc"
