/*
 * Checks the three steps from version file to request address: readVersion takes the text after
 * Ver= in the right section, versionNumber turns such a text into a number or nothing, and
 * UpdateSettings::load fills in defaults or the values of an INI file. The first two are
 * table-driven with plain inputs; the settings test works in a temporary folder and loads twice,
 * before and after the file exists.
 */
#include "UpdaterTestMain.h"
#include "updater/UpdateSettings.h"

#include <QTemporaryDir>
#include <QTest>

// Reading Ver.txt as the INI text it is, and comparing versions as numbers.
class VersionTest : public QObject {
    Q_OBJECT
private slots:
    void readVersion_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("version"); // "<none>": nothing found
        QTest::newRow("windows lines") << QByteArray("[SoftAtt]\r\nVer=3.1\r\n") << "3.1";
        QTest::newRow("further keys after Ver") << QByteArray("[SoftAtt]\nVer=3.1\nDate=2026-12-01\nNote=a=b\n") << "3.1";
        // The value comes back as written, 2.50 and not 2.5; equality of the two is a matter for
        // versionNumber.
        QTest::newRow("blanks, case, BOM") << QByteArray("\xEF\xBB\xBF [softatt] \n ver = 2.50 \n") << "2.50";
        QTest::newRow("other section first") << QByteArray("[Other]\nVer=9\n[SoftAtt]\nVer=2.5\n") << "2.5";
        QTest::newRow("comment") << QByteArray("[SoftAtt]\n;Ver=9\nVer=2.5\n") << "2.5";
        QTest::newRow("no ]") << QByteArray("[SoftAtt\nVer=3.1\n") << "<none>";
        QTest::newRow("no =") << QByteArray("[SoftAtt]\nVer 3.1\n") << "<none>";
        QTest::newRow("key outside its section") << QByteArray("Ver=3.1\n[SoftAtt]\n") << "<none>";
        QTest::newRow("html error page") << QByteArray("<html><body>404</body></html>") << "<none>";
        QTest::newRow("empty") << QByteArray() << "<none>";
    }
    void readVersion()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, version);
        QCOMPARE(::readVersion(text).value_or(QStringLiteral("<none>")), version);
    }

    void versionNumbers_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("2.5 = 2.50") << "2.5" << "2.50" << true;
        QTest::newRow("3 = 3.0") << "3" << "3.0" << true;
        QTest::newRow("2.5 < 2.51") << "2.5" << "2.51" << false;
        // Versions are decimal numbers, so a trailing zero adds nothing: 2.10 equals 2.1 and is
        // less than 2.5.
        QTest::newRow("2.10 is 2.1, not 2.10 of a dotted release") << "2.10" << "2.1" << true;
    }
    void versionNumbers()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        // Both must have parsed before they are dereferenced below; otherwise a bad row would read
        // an empty optional.
        QVERIFY(versionNumber(a) && versionNumber(b));
        QCOMPARE(*versionNumber(a) == *versionNumber(b), equal);
    }

    void notNumbers()
    {
        // "inf" and "nan" are listed because Qt's own conversion to double accepts them, so they
        // need refusing separately.
        for (const char *t : {"未知版本!", "", "3.1 beta", "1,5,0", "inf", "nan", "3.1=4"})
            QVERIFY2(!versionNumber(QString::fromUtf8(t)), t);
    }

    void settingsFile()
    {
        QTemporaryDir dir;
        // Defaults when there is no settings file.
        UpdateSettings s = UpdateSettings::load(dir.path());
        QCOMPARE(s.server.scheme(), QStringLiteral("https"));
        QCOMPARE(s.backupFolder, UpdateSettings::defaultBackupFolder());
        // In milliseconds: 300 s, or five minutes. The file's DeadlineSeconds is in seconds, so 5
        // becomes 5000 further down.
        QCOMPARE(s.deadlineMs, 300000);
        QCOMPARE(s.url(QStringLiteral("Ver.txt")).toString(), QStringLiteral("https://update.rozozirazo.example/dn/Ver.txt"));
#ifdef Q_OS_WIN
        QCOMPARE(s.backupFolder, QStringLiteral("d:/vudaze/bak"));
#endif
        // A backslash path as a Windows user types it, a server below a folder.
        QFile f(dir.filePath(QStringLiteral("zr_OnLineUpdate.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Update]\r\nServer=https://example.org/clinic\r\nBackupFolder=e:\\vudaze\\bak\\\r\nDeadlineSeconds=5\r\n");
        f.close();
        s = UpdateSettings::load(dir.path());
        // Backslashes are turned into slashes and the trailing one is dropped.
        QCOMPARE(s.backupFolder, QStringLiteral("e:/vudaze/bak"));
        QCOMPARE(s.deadlineMs, 5000);
        // The path is put below /dn/ after the server's own folder, and the blank is
        // percent-encoded while the slashes stay separators.
        QCOMPARE(s.url(QStringLiteral("files/report/a b.fr3")).toString(QUrl::FullyEncoded),
                 QStringLiteral("https://example.org/clinic/dn/files/report/a%20b.fr3"));
    }
};

UPDATER_TEST(VersionTest)
#include "VersionTest.moc"
