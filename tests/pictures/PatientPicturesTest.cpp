/*
 * Turns generated picture files into stored JPEG data at most 800 pixels wide, and checks the
 * database rows that keep such data for a patient. A source file is painted into the test's own
 * TestEnv, PatientPictures::importFile returns an error text, a size and the JPEG bytes, and the
 * size is then read back from those bytes as well. The row test adds pictures for two patients,
 * changes them through their ids and reads them back, so that changes reaching the wrong row or
 * patient show up.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/Builders.h"

#include "pictures/PatientPictures.h"
#include "pictures/PictureOps.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTest>

// The picture rows of a patient and the import of picture files.
class PatientPicturesTest : public QObject {
    Q_OBJECT

    static QString pictureFile(TestEnv &env, const QString &name, QSize size, const char *format, bool alpha = false)
    {
        // With alpha the ground is fully transparent and the red quarter alone is opaque; without
        // it the whole picture is opaque.
        QImage img(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        img.fill(alpha ? Qt::transparent : Qt::darkCyan);
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the image is saved.
        QPainter(&img).fillRect(0, 0, size.width() / 2, size.height() / 2, Qt::red);
        const QString file = env.path(name);
        img.save(file, format);
        return file;
    }

    static QSize jpegSize(const QByteArray &data)
    {
        QBuffer b;
        // The data has to be set before the buffer is opened; QBuffer ignores setData while it is
        // open.
        b.setData(data);
        b.open(QIODevice::ReadOnly);
        // No format is given, so the reader works it out from the bytes. Anything but a JPEG
        // yields an invalid size, which matches no expected one.
        QImageReader r(&b);
        return r.format() == "jpeg" ? r.size() : QSize();
    }

private slots:
    void importScalesToEightHundredWide_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("640x480 kept") << QSize(640, 480) << QByteArray("JPEG") << QSize(640, 480);
        QTest::newRow("1600x1200 to 800x600") << QSize(1600, 1200) << QByteArray("JPEG") << QSize(800, 600);
        // The width alone decides about scaling: 1000 rows stay, although that is more than 800.
        QTest::newRow("exactly 800 wide") << QSize(800, 1000) << QByteArray("JPEG") << QSize(800, 1000);
        // 333 * 800 / 1000 is 266.4, and the fraction is dropped.
        QTest::newRow("height truncated") << QSize(1000, 333) << QByteArray("PNG") << QSize(800, 266);
        // 2 * 800 / 4000 is 0.4, which would truncate to no rows at all, so the height is held at
        // 1.
        QTest::newRow("a thin strip keeps a row") << QSize(4000, 2) << QByteArray("PNG") << QSize(800, 1);
        QTest::newRow("png stored as jpeg") << QSize(300, 200) << QByteArray("PNG") << QSize(300, 200);
    }
    void importScalesToEightHundredWide()
    {
        QFETCH(QSize, source);
        QFETCH(QByteArray, format);
        QFETCH(QSize, stored);
        TestEnv env;
        const QString file = pictureFile(env, QStringLiteral("in.") + QString::fromLatin1(format).toLower(), source, format);
        const PatientPictures::Imported in = PatientPictures::importFile(file);
        QVERIFY2(in.error.isEmpty(), qPrintable(in.error));
        QCOMPARE(in.size, stored);
        QCOMPARE(jpegSize(in.jpeg), stored);
    }

    void importKeepsAnUnscaledJpegAsItCame()
    {
        TestEnv env;
        const QString file = pictureFile(env, QStringLiteral("small.jpg"), QSize(640, 480), "JPEG");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Comparing bytes rather than sizes shows that a JPEG within the width is not encoded a
        // second time, which would cost quality.
        QCOMPARE(PatientPictures::importFile(file).jpeg, f.readAll());
    }

    void transparentPartsTurnWhite()
    {
        TestEnv env;
        const QString file = pictureFile(env, QStringLiteral("alpha.png"), QSize(40, 40), "PNG", true);
        const QImage stored = PictureOps::fromData(PatientPictures::importFile(file).jpeg);
        // Pixel (35, 35) lies outside the red 20 x 20 quarter, so it was transparent black in the
        // source. The limit of 240 leaves room for JPEG losses.
        QVERIFY(qGray(stored.pixel(35, 35)) > 240);
    }

    void importRefusesWhatIsNoPicture()
    {
        TestEnv env;
        const QString text = env.path(QStringLiteral("notes.jpg"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a picture");
        // Closing writes the buffered text out before the import opens the same file.
        f.close();
        // One file exists but cannot be decoded, the other does not exist. Both must come back as
        // an error text without JPEG data.
        for (const QString &file : {text, env.path(QStringLiteral("missing.jpg"))}) {
            const PatientPictures::Imported in = PatientPictures::importFile(file);
            QVERIFY(!in.error.isEmpty());
            QVERIFY(in.jpeg.isEmpty());
        }
    }

    void rowsOfOnePatient()
    {
        TestEnv env;
        PatientPictures pics(env.context());
        const qint64 patient = addPatient(env.db, QStringLiteral("张三"));
        const qint64 other = addPatient(env.db, QStringLiteral("李四"));
        const QByteArray jpeg = PictureOps::toJpeg(QImage(QSize(20, 10), QImage::Format_RGB32));
        const qint64 a = pics.add(patient, jpeg);
        // Both rows hold the same bytes, so the ids are what tells them apart; the list is
        // expected in the order of adding.
        const qint64 b = pics.add(patient, jpeg);
        pics.add(other, jpeg);

        pics.setCaption(a, QStringLiteral("上颌前牙"));
        const QByteArray symbol = PictureOps::toJpeg(QImage(QSize(65, 27), QImage::Format_RGB32));
        pics.setOrientation(b, symbol);
        const std::vector<PictureRow> rows = pics.list(patient);
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].id, a);
        QCOMPARE(rows[0].caption, QStringLiteral("上颌前牙"));
        QVERIFY(!rows[0].hasOrientation);
        QVERIFY(rows[1].hasOrientation);
        QCOMPARE(pics.picture(a), jpeg);
        QCOMPARE(pics.orientation(b), symbol);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT CREATEMAN FROM Oral_pic WHERE ID = ?"), {a}).toString(),
                 env.context().login.CurrentUserName);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT MODIFYMAN FROM Oral_pic WHERE ID = ?"), {b}).toString(),
                 env.context().login.CurrentUserName);

        // A caption longer than 50 characters is refused and the stored one kept.
        QVERIFY_THROWS_EXCEPTION(DbError, pics.setCaption(a, QString(51, QChar(u'字'))));
        // Reading the list again shows that the refused caption left the row as it was.
        QCOMPARE(pics.list(patient)[0].caption, QStringLiteral("上颌前牙"));

        pics.remove(a);
        QCOMPARE(pics.list(patient).size(), size_t(1));
        QCOMPARE(pics.list(other).size(), size_t(1));
        // A row deleted meanwhile on another workstation is reported, not written.
        QVERIFY_THROWS_EXCEPTION(DbError, pics.setCaption(a, QStringLiteral("x")));
    }

    void thumbnailFitsItsBox()
    {
        const QByteArray jpeg = PictureOps::toJpeg(QImage(QSize(800, 600), QImage::Format_RGB32));
        const QImage t = PatientPictures::thumbnail(jpeg, QSize(110, 82));
        QVERIFY(!t.isNull());
        // At 82 rows a 4:3 picture is about 109 wide, so the height is the tighter side here. The
        // two checks together demand that the picture stays inside the box and still touches one
        // of its limits.
        QVERIFY(t.width() <= 110 && t.height() <= 82);
        QVERIFY(t.width() == 110 || t.height() == 82);
        QVERIFY(PatientPictures::thumbnail(QByteArray("nothing"), QSize(110, 82)).isNull());
    }
};

// The class is declared in a .cpp file, so the moc output has to be included here for its
// meta-object code to be built.
CLINIC_TEST(PatientPicturesTest)
#include "PatientPicturesTest.moc"
