/*
 * Checks that an ini file keeps its sections, keys and comments in order through load, change and
 * save, and that it's written as UTF-8 even when it was read as GBK. The tests save through one
 * IniFile and read through another on the same path, so the results come from the disk and not
 * from the object that made the change. A missing file is covered as well: reading it gives the
 * default.
 */
#include "support/TestMain.h"

#include "common/IniFile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

class IniFileTest : public QObject {
    Q_OBJECT
private slots:
    void keepsOrderAndWritesUtf8()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        {
            IniFile ini(path);
            // Constructing an IniFile doesn't create the file; save() does.
            QVERIFY(!ini.exists());
            // Neither sorted nor reverse sorted, so any sorting on the way to the disk would show
            // up below.
            for (const char *k : {"朋友介绍", "老患者", "路过", "Zulu", "Alpha"})
                ini.setValue(QStringLiteral("Hz_source"), QString::fromUtf8(k), QString());
            ini.setValue(QStringLiteral("Age"), QStringLiteral("5岁"), QString());
            QVERIFY(ini.save());
        }
        IniFile again(path);
        QCOMPARE(again.sections(), (QStringList{"Hz_source", "Age"}));
        // Section names are found whatever their case.
        QCOMPARE(again.keys(QStringLiteral("hz_SOURCE")), (QStringList{"朋友介绍", "老患者", "路过", "Zulu", "Alpha"}));
        again.removeKey(QStringLiteral("Hz_source"), QStringLiteral("老患者"));
        again.setValue(QStringLiteral("Hz_source"), QStringLiteral("网络"), QString());
        QVERIFY(again.save());
        // The removed key leaves no gap, and the added one goes to the end of its section.
        QCOMPARE(IniFile(path).keys(QStringLiteral("Hz_source")), (QStringList{"朋友介绍", "路过", "Zulu", "Alpha", "网络"}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("[Hz_source]\n\xE6\x9C\x8B")); // 朋 in UTF-8
    }

    void readsGbkAndKeepsComments()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dentra.dll"));
        // The first line ends in LF and the rest in CRLF, so both endings must be understood in
        // one file.
        const QString text = QStringLiteral("; 旧版本写的设置\r\n[blhqz]\r\n年=-1\r\n月=0\r\n\r\n[bg]\r\nbgimg=C:\\图片\\背景.jpg\r\n");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringEncoder("GBK").encode(text));
        // Closing flushes the bytes to disk before IniFile opens the same path.
        f.close();
        IniFile ini(path);
        QCOMPARE(ini.value(QStringLiteral("blhqz"), QStringLiteral("年")), QStringLiteral("-1"));
        QCOMPARE(ini.value(QStringLiteral("blhqz"), QStringLiteral("月")), QStringLiteral("0"));
        QCOMPARE(ini.value(QStringLiteral("BG"), QStringLiteral("BGIMG")), QStringLiteral("C:\\图片\\背景.jpg"));
        QVERIFY(!ini.contains(QStringLiteral("blhqz"), QStringLiteral("日")));
        // The static write changes one key, but the other section and its Chinese path must
        // survive the change of encoding.
        QVERIFY(IniFile::write(path, QStringLiteral("blhqz"), QStringLiteral("日"), QStringLiteral("0")));
        IniFile back(path);
        QCOMPARE(back.value(QStringLiteral("bg"), QStringLiteral("bgimg")), QStringLiteral("C:\\图片\\背景.jpg"));
        QCOMPARE(back.keys(QStringLiteral("blhqz")), (QStringList{"年", "月", "日"}));
        QFile g(path);
        QVERIFY(g.open(QIODevice::ReadOnly));
        QVERIFY(g.readAll().startsWith("; \xE6\x97\xA7")); // the comment survives, now in UTF-8
    }

    void missingFileReadsEmpty()
    {
        QCOMPARE(IniFile::read(QStringLiteral("/nonexistent/dentra.dll"), QStringLiteral("SoftAtt"), QStringLiteral("Ver")),
                 QString());
        // With a fourth argument, that text comes back in place of an empty one.
        QCOMPARE(IniFile::read(QStringLiteral("/nonexistent/dentra.dll"), QStringLiteral("a"), QStringLiteral("b"),
                               QStringLiteral("d")),
                 QStringLiteral("d"));
    }
};

CLINIC_TEST(IniFileTest)
#include "IniFileTest.moc"
