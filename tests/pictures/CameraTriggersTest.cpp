#include "support/TestEnv.h"
#include "support/TestMain.h"

#include "common/IniFile.h"
#include "pictures/CameraTriggers.h"
#include "pictures/ProcessTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Taking a picture with the camera's own button: the tick-gap method, its test
// list, the process watch, and the camera settings.
class CameraTriggersTest : public QObject {
    Q_OBJECT

private slots:
    void gapInRangeCapturesOnce_data()
    {
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<int>("captures");
        QTest::newRow("1200 ms: a press") << QList<int>{10, 10, 1200, 10} << 1;
        QTest::newRow("10 ms ticks only") << QList<int>{10, 10, 10, 10} << 0;
        QTest::newRow("2500 ms: too long") << QList<int>{10, 2500, 10} << 0;
        QTest::newRow("both ends count") << QList<int>{700, 1800} << 2;
        QTest::newRow("just outside") << QList<int>{699, 1801} << 0;
    }
    void gapInRangeCapturesOnce()
    {
        QFETCH(QList<int>, gaps);
        QFETCH(int, captures);
        qint64 now = 100000;
        TickGap gap([&] { return now; });
        int taken = 0;
        QVERIFY(!gap.keyTick(700, 1800, [&] { ++taken; })); // the first tick has no gap to measure
        for (int g : gaps) {
            now += g;
            gap.keyTick(700, 1800, [&] { ++taken; });
        }
        QCOMPARE(taken, captures);
    }

    void captureTimeIsNotTakenForAPress()
    {
        qint64 now = 5000;
        TickGap gap([&] { return now; });
        int taken = 0;
        gap.keyTick(700, 1800, {});
        now += 1200;
        // The capture itself takes a second; the next ordinary tick must not count it.
        QVERIFY(gap.keyTick(700, 1800, [&] { ++taken; now += 1000; }));
        now += 10;
        QVERIFY(!gap.keyTick(700, 1800, [&] { ++taken; }));
        QCOMPARE(taken, 1);
    }

    void testListNeverHoldsMoreThanNineLines()
    {
        qint64 now = 1000;
        TickGap gap([&] { return now; });
        gap.testTick(300);
        QCOMPARE(gap.testLines().size(), 0); // the first gap is negative
        now += 10;
        gap.testTick(300); // ordinary tick: nothing listed
        QCOMPARE(gap.testLines().size(), 0);
        now += 900;
        gap.testTick(300);
        QCOMPARE(gap.testLines(), QStringList{QStringLiteral("1910-1010=900")});
        QList<int> sizes;
        for (int i = 0; i < 10; ++i) {
            now += 400;
            gap.testTick(300);
            sizes << int(gap.testLines().size());
        }
        // The tick that finds nine lines clears them before adding its own.
        QCOMPARE(sizes, (QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 1, 2}));
    }

    void settingsAreReadBack()
    {
        TestEnv env;
        const CameraSettings defaults = CameraSettings::load(env.context());
        QCOMPARE(defaults.low, 700);
        QCOMPARE(defaults.high, 1800);
        QCOMPARE(defaults.watchInterval, 100);
        QVERIFY(!defaults.withDriver);
        QCOMPARE(defaults.recordingFolder(), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation).isEmpty()
                                                 ? QDir::homePath()
                                                 : QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));

        CameraSettings s;
        s.low = 650;
        s.high = 1500;
        s.camfile = QStringLiteral("snap.exe");
        s.withDriver = true;
        s.videoFolder = env.path(QStringLiteral("videos"));
        QVERIFY(s.save(env.context()));
        // The program's own settings file, in the keys older installations used.
        const auto stored = [&](const char *key) {
            return IniFile::read(env.folder.dentraFile(), QStringLiteral("camara"), QString::fromLatin1(key));
        };
        QCOMPARE(stored("low"), QStringLiteral("650"));
        QCOMPARE(stored("hight"), QStringLiteral("1500"));
        QCOMPARE(stored("camfile"), QStringLiteral("snap.exe"));
        QCOMPARE(stored("driver"), QStringLiteral("1"));
        const CameraSettings back = CameraSettings::load(env.context());
        QCOMPARE(back.low, 650);
        QCOMPARE(back.high, 1500);
        QCOMPARE(back.camfile, QStringLiteral("snap.exe"));
        QVERIFY(back.withDriver);
        QCOMPARE(back.recordingFolder(), env.path(QStringLiteral("videos")));

        // A value that is no number falls back to its default.
        env.context().setSetting(QStringLiteral("camara"), QStringLiteral("low"), QStringLiteral("abc"));
        QCOMPARE(CameraSettings::load(env.context()).low, 700);
    }

    void processWatchEndsTheNamedProgram()
    {
#ifdef Q_OS_WIN
        QSKIP("starts a copy of a POSIX program");
#else
        // A copy of sleep under a name no other program has, so only ours is ended.
        QTemporaryDir dir;
        const QString name = QStringLiteral("CamSnap%1").arg(QCoreApplication::applicationPid());
        const QString exe = dir.filePath(name);
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        QVERIFY(!sleep.isEmpty());
        QVERIFY(QFile::copy(sleep, exe));
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner);
        QProcess p;
        p.start(exe, {QStringLiteral("30")});
        QVERIFY(p.waitForStarted());

        QVERIFY(!ProcessTable::isRunning(QString()));
        QVERIFY(ProcessTable::isRunning(name.toLower()));               // file name, any case
        QVERIFY(ProcessTable::isRunning(exe));                           // full path
        QVERIFY(!ProcessTable::isRunning(name + QStringLiteral("x")));
        QCOMPARE(ProcessTable::terminateMatching(name), 1);
        QVERIFY(p.waitForFinished(5000));
        QTRY_VERIFY(!ProcessTable::isRunning(name));
        QCOMPARE(ProcessTable::terminateMatching(name), 0);
#endif
    }
};

CLINIC_TEST(CameraTriggersTest)
#include "CameraTriggersTest.moc"
