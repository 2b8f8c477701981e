/*
 * Drives the updater's window and checks what the user sees, whether an installer is started and
 * what is left on disk. A test that opens the window first builds an UpdaterFixture with a
 * temporary program folder and a local server, then a RecordingUi that collects messages, then the
 * window, which receives the fixture's settings and a pointer to the recorder. Starting the
 * installer is a callback, so tests count starts without running anything. The checks directly
 * after a click rely on the whole attempt having ended by the time the click returns.
 */
#include "UpdaterFixture.h"
#include "UpdaterTestMain.h"
#include "updater/TF_OnLineUpdate.h"

#include <QLabel>
#include <QLockFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The updater's window: its texts, its place, and what "准备升级" leaves usable.
class UpdateWindowTest : public QObject {
    Q_OBJECT
private slots:
    void texts()
    {
        UpdaterFixture fx;
        fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
        RecordingUi ui;
        TF_OnLineUpdate w(fx.settings(), true, {}, &ui);
        QCOMPARE(w.windowTitle(), QStringLiteral("软件在线升级"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblProduct"))->text(), QStringLiteral("澄穗牙科软件"));
        QCOMPARE(w.pnlVer->text(), QStringLiteral("当前版本:2.5"));
        QCOMPARE(w.rlINfo->text(), QString());
        QCOMPARE(w.btnUpdate->text(), QStringLiteral("准备升级"));
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        // The mask is non-zero as soon as one of the two flags is set, so the negation demands
        // that both buttons are absent.
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(w.minimumSize(), w.maximumSize());
        // Gives queued work of the constructor its turn; otherwise the list could be empty merely
        // because a message had not been delivered yet.
        QCoreApplication::processEvents();
        QVERIFY(ui.shown.isEmpty());
    }

    void withoutVersionFileAndNetwork()
    {
        UpdaterFixture fx;
        RecordingUi ui;
        // With false as second argument the window reports the missing connection, which arrives
        // later through the event loop, hence the polling QTRY_COMPARE below. No Ver.txt was
        // written, so the label ends after its colon.
        TF_OnLineUpdate w(fx.settings(), false, {}, &ui);
        QCOMPARE(w.pnlVer->text(), QStringLiteral("当前版本:"));
        QTRY_COMPARE(ui.shown, QStringList{QStringLiteral("message: 您当前没有连接上互联网!")});
    }

    void placement_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("topLeft");
        // The frame keeps 15 pixels to the right and 30 below: x = 0 + 1600 - 15 - 362 = 1223 and
        // y = 0 + 960 - 30 - 160 = 770. The other rows show that the area's own origin is added,
        // for example y = 40 + 960 - 30 - 160 = 810.
        QTest::newRow("task bar at the bottom") << QRect(0, 0, 1600, 960) << QSize(362, 160) << QPoint(1223, 770);
        QTest::newRow("task bar at the top") << QRect(0, 40, 1600, 960) << QSize(362, 160) << QPoint(1223, 810);
        QTest::newRow("second screen to the right") << QRect(1920, 0, 1280, 984) << QSize(362, 160) << QPoint(2823, 794);
    }
    void placement()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, frame);
        QFETCH(QPoint, topLeft);
        QCOMPARE(TF_OnLineUpdate::placement(available, frame), topLeft);
    }

    void shownInTheLowerRightCorner()
    {
        UpdaterFixture fx;
        RecordingUi ui;
        TF_OnLineUpdate w(fx.settings(), true, {}, &ui);
        w.show();
        // The frame's size depends on the window system, so the geometry is read only once the
        // window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect avail = w.screen()->availableGeometry();
        QCOMPARE(w.frameGeometry().right(), avail.right() - 15);
        QCOMPARE(w.frameGeometry().bottom(), avail.bottom() - 30);
    }

    void buttonAfterAnAttempt_data()
    {
        QTest::addColumn<bool>("clinicRunning");
        QTest::addColumn<QByteArray>("serverVer");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");
        QTest::newRow("clinic running: try again") << true << QByteArray("3.1") << true << true;
        QTest::newRow("up to date: a new start is needed") << false << QByteArray("2.5") << false << true;
        QTest::newRow("installer started: the updater ends") << false << QByteArray("3.1") << false << false;
    }
    void buttonAfterAnAttempt()
    {
        QFETCH(bool, clinicRunning);
        QFETCH(QByteArray, serverVer);
        QFETCH(bool, enabled);
        QFETCH(bool, visible);
        UpdaterFixture fx;
        fx.server.set(QStringLiteral("/dn/Ver.txt"), UpdaterFixture::versionText(serverVer));
        fx.server.set(QStringLiteral("/dn/Update.txt"), "the list");
        fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
        fx.installInstaller();
        // Holding this lock in the settings' clinicLockFolder plays the running clinic program; it
        // is released when the test function ends.
        QLockFile clinic(fx.locks + QStringLiteral("/rozozirazo-9.lock"));
        if (clinicRunning)
            QVERIFY(clinic.tryLock(0));
        RecordingUi ui;
        int started = 0;
        // Counts the call and reports success, since the incremented counter is above 0.
        TF_OnLineUpdate w(fx.settings(), true, [&](const QString &, const QString &) { return ++started > 0; }, &ui);
        w.show();
        QTest::mouseClick(w.btnUpdate, Qt::LeftButton);
        QCOMPARE(w.btnUpdate->isEnabled(), enabled);
        QCOMPARE(w.isVisible(), visible);
        // The window closes just when the installer was started, so the visible column also gives
        // the expected number of starts.
        QCOMPARE(started, visible ? 0 : 1);
        QVERIFY(!QApplication::overrideCursor());
    }

    // The window stays usable while the server is slow: closing it stops the
    // download, without a message, and leaves the program folder as it was.
    void closingStopsTheDownload_data()
    {
        QTest::addColumn<QString>("path"); // the request under way when the user closes
        QTest::newRow("fetching the version") << "/dn/Ver.txt";
        QTest::newRow("fetching the list") << "/dn/Update.txt";
    }
    void closingStopsTheDownload()
    {
        QFETCH(QString, path);
        UpdaterFixture fx;
        fx.server.set(QStringLiteral("/dn/Ver.txt"), UpdaterFixture::versionText("3.1"));
        fx.server.set(QStringLiteral("/dn/Update.txt"), "the list");
        fx.server.setTrickle(path, "x", 200, 100); // 20 s unless stopped
        fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
        fx.installInstaller();
        // Taken after the last write of the test itself, so a later difference can only come from
        // the update attempt.
        const QStringList before = UpdaterFixture::snapshot(fx.program);
        UpdateSettings s = fx.settings();
        // Longer than the 200 x 100 ms = 20 s of the slow answer. With the fixture's 2 s the
        // deadline might end the attempt and hide whether closing does.
        s.deadlineMs = 30000;
        RecordingUi ui;
        int started = 0;
        TF_OnLineUpdate w(s, true, [&](const QString &, const QString &) { return ++started > 0; }, &ui);
        w.show();
        // Must be set before the click. It waits 100 ms after the chosen request so that the
        // answer is already under way; in the second row the version has been fetched by then.
        fx.server.onRequest = [&](const QString &requested) {
            if (requested == path)
                QTimer::singleShot(100, &w, &QWidget::close);
        };
        // The timer can close the window during this call only because the download keeps serving
        // the event loop.
        QTest::mouseClick(w.btnUpdate, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QVERIFY(ui.shown.isEmpty());
        QCOMPARE(started, 0);
        QCOMPARE(UpdaterFixture::snapshot(fx.program), before);
        QVERIFY(!QApplication::overrideCursor());
    }
};

UPDATER_TEST(UpdateWindowTest)
#include "UpdateWindowTest.moc"
