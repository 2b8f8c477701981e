/*
 * Runs UpdatePreparation from start to end against a loopback server and a program folder made for
 * the test, then checks the outcome, the messages shown, the files left behind and whether the
 * installer was launched. Each test builds its own UpdaterFixture, puts answers on its server and
 * files in its folders, and only then calls run(). A callback stands in for starting the
 * installer, so no program is launched. Together the tests pin the order of the steps: clinic
 * lock, server version, comparison, backup, list, launch. A step that fails must leave the later
 * ones undone.
 */
#include "UpdaterFixture.h"
#include "UpdaterTestMain.h"
#include "updater/UpdatePreparation.h"

#include <QElapsedTimer>
#include <QLockFile>
#include <QSysInfo>
#include <QTest>

using Outcome = UpdatePreparation::Outcome;
// QTest keeps data columns as meta types, so Outcome must be declared as one before addColumn and
// QFETCH use it. The macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(UpdatePreparation::Outcome)

namespace {

const QString kTitle = QStringLiteral(" 澄穗软件 提示");

// What one run of prepare() gives back. An empty launched means that the run never got as far as
// the installer.
struct Run {
    Outcome outcome;
    QStringList launched; // the installers started
};

// Runs one preparation with the fixture's own settings and records launches as "program in
// folder". Tests that need another deadline, server address or backup folder build
// UpdatePreparation themselves from a changed copy of the settings.
Run prepare(UpdaterFixture &fx, RecordingUi &ui)
{
    Run r;
    // The callback holds a reference to r, which is declared before p and so outlives it.
    // Returning true reports a successful start, which the InstallerStarted outcome depends on.
    UpdatePreparation p(fx.settings(), [&r](const QString &program, const QString &folder) {
        r.launched << program + QStringLiteral(" in ") + folder;
        return true;
    });
    r.outcome = p.run(ui);
    return r;
}

} // namespace

// The steps of "准备升级" against a server on the loopback address.
class PrepareTest : public QObject {
    Q_OBJECT
private slots:
    void steps_data()
    {
        // The byte array columns need typed values: QTest stores a bare string literal as a
        // QString, which would not match the column, so the rows below wrap their literals in
        // QByteArray.
        QTest::addColumn<QByteArray>("serverVer");   // the server's /dn/Ver.txt
        QTest::addColumn<QByteArray>("localVer");    // the local Ver.txt; "<none>": no file
        QTest::addColumn<bool>("installer");         // Update beside the updater
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("updates");           // backed up, list and version fetched

        const QByteArray v25 = UpdaterFixture::versionText("2.5");
        // The two texts differ but mean the same number, so comparing them as text would wrongly
        // start an update here.
        QTest::newRow("equal versions 2.5 and 2.50")
            << UpdaterFixture::versionText("2.50") << v25 << true << Outcome::UpToDate
            << QStringList{QStringLiteral("information[ 澄穗软件 提示]: 已经是最新版本了!!!")} << false;
        // Being different is enough: a server at 2.4 also replaces a local 2.5, so a version can
        // be taken back from the server. A check for "newer only" would break this row.
        QTest::newRow("lower server version updates too")
            << UpdaterFixture::versionText("2.4") << v25 << true << Outcome::InstallerStarted << QStringList() << true;
        QTest::newRow("higher server version")
            << UpdaterFixture::versionText("3.1") << v25 << true << Outcome::InstallerStarted << QStringList() << true;
        // The parser must put up with a blank line and a space before the section, with keys after
        // Ver, and with a value that holds "=" itself, as in Memo=a=b.
        QTest::newRow("further keys after Ver")
            << QByteArray("\r\n [SoftAtt]\r\nVer=3.1\r\nDate=2026-12-01\r\nMemo=a=b\r\n") << v25 << true
            << Outcome::InstallerStarted << QStringList() << true;
        QTest::newRow("missing Ver.txt ends quietly")
            << UpdaterFixture::versionText("3.1") << QByteArray("<none>") << true << Outcome::NoLocalVersion
            << QStringList() << false;
        // updates is true although the run fails: the installer is looked for only after the
        // backup and both fetched files are in place.
        QTest::newRow("missing installer")
            << UpdaterFixture::versionText("3.1") << v25 << false << Outcome::NoInstaller
            << QStringList{QStringLiteral("information[ 澄穗软件 提示]: 暂时没有升级文件！")} << true;
        QTest::newRow("reply without ]")
            << QByteArray("[SoftAtt\r\nVer=3.1\r\n") << v25 << true << Outcome::Failed
            << QStringList{QStringLiteral("error: 服务器上的版本信息无法识别!")} << false;
        QTest::newRow("reply without =")
            << QByteArray("[SoftAtt]\r\nVer 3.1\r\n") << v25 << true << Outcome::Failed
            << QStringList{QStringLiteral("error: 服务器上的版本信息无法识别!")} << false;
        // The version text is read whole: "3.1 beta" must be refused and quoted in the message,
        // not cut down to 3.1.
        QTest::newRow("server version no number")
            << UpdaterFixture::versionText("3.1 beta") << v25 << true << Outcome::Failed
            << QStringList{QStringLiteral("error: 服务器上的版本号无法识别: 3.1 beta")} << false;
        // Here Ver.txt exists but has no Ver key. That is an error with a message, unlike a
        // missing Ver.txt, which ends without one.
        QTest::newRow("local version unknown")
            << UpdaterFixture::versionText("3.1") << QByteArray("[SoftAtt]\r\n") << true << Outcome::Failed
            << QStringList{QStringLiteral("error: 当前版本号无法识别: 未知版本!")} << false;
    }
    // Runs once for each row of steps_data(), with a new fixture each time, so files and recorded
    // requests never carry over between rows.
    void steps()
    {
        QFETCH(QByteArray, serverVer);
        QFETCH(QByteArray, localVer);
        QFETCH(bool, installer);
        QFETCH(Outcome, outcome);
        QFETCH(QStringList, shown);
        QFETCH(bool, updates);

        UpdaterFixture fx;
        fx.server.set(QStringLiteral("/dn/Ver.txt"), serverVer);
        fx.server.set(QStringLiteral("/dn/Update.txt"), "the list");
        if (localVer != "<none>")
            fx.write(QStringLiteral("Ver.txt"), localVer);
        if (installer)
            fx.installInstaller();
        fx.write(QStringLiteral("report/sf.fr3"), "receipt");

        RecordingUi ui;
        const Run r = prepare(fx, ui);
        // QCOMPARE leaves the function at the first mismatch. With the messages compared first, a
        // row that goes wrong reports what the user was told, not just an outcome.
        QCOMPARE(ui.shown, shown);
        QCOMPARE(r.outcome, outcome);

        // The installed version stays until the installer has put every file in place.
        QCOMPARE(fx.read(QStringLiteral("Ver.txt")), localVer == "<none>" ? QByteArray("<missing>") : localVer);
        // The backup lies in a "clinic" folder below the backup folder. The one receipt file, two
        // levels down, shows that subfolders are copied as well.
        QCOMPARE(QFileInfo::exists(fx.backup + QStringLiteral("/clinic/report/sf.fr3")), updates);
        QCOMPARE(fx.read(QStringLiteral("Update.txt")), updates ? QByteArray("the list") : QByteArray("<missing>"));
        // The server's version file is kept byte for byte under another name, so the new version
        // is at hand while Ver.txt still names the installed one.
        QCOMPARE(fx.read(QStringLiteral("Ver.txt.new")), updates ? serverVer : QByteArray("<missing>"));
        // Built in the same "program in folder" form as prepare() records. The installer must be
        // started with the program folder as its second argument.
        const QString expectedLaunch = fx.program + QLatin1Char('/') + UpdateFiles::installerName()
                                       + QStringLiteral(" in ") + fx.program;
        QCOMPARE(r.launched, outcome == Outcome::InstallerStarted ? QStringList{expectedLaunch} : QStringList());
        // No message is shown in this case, so the last status line is what tells that the run
        // stopped at the comparison.
        if (outcome == Outcome::NoLocalVersion)
            QCOMPARE(ui.statuses.last(), QStringLiteral("进行版本比较..."));
        // The whole list is compared, so a step added, dropped or moved in the preparation has to
        // be changed here too. The extra parentheses keep the commas inside the braces from
        // splitting the macro's arguments.
        if (outcome == Outcome::InstallerStarted)
            QCOMPARE(ui.statuses, (QStringList{QStringLiteral("正在获取版本号..."), QStringLiteral("进行版本比较..."),
                                               QStringLiteral("进行备份数据..."), QStringLiteral("分析需要下载的文件..."),
                                               QStringLiteral("启动下载...")}));
    }

    // A server that cannot be reached, answers 404 or never answers: a message,
    // within the bounded wait, and nothing changed.
    void serverFailures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("unreachable (closed port)") << "closed";
        QTest::newRow("no Ver.txt on the server") << "404";
        QTest::newRow("server never answers") << "silent";
    }
    // Only two of the three rows need setting up below. For "404" it is enough that no route is
    // set for /dn/Ver.txt, since the server answers unknown paths that way.
    void serverFailures()
    {
        QFETCH(QString, how);
        UpdaterFixture fx;
        fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
        fx.installInstaller();
        UpdateSettings s = fx.settings();
        // Half a second keeps the silent row short. The check against 10 seconds further down is
        // deliberately loose, so a slow machine does not fail it while an endless wait still does.
        s.deadlineMs = 500;
        if (how == QLatin1String("closed"))
            s.server = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(LocalHttpServer::closedPort()));
        if (how == QLatin1String("silent"))
            fx.server.setSilent(QStringLiteral("/dn/Ver.txt"));

        RecordingUi ui;
        bool launched = false;
        // The assignment is also the return value, so a launch would be noted and reported as
        // successful.
        UpdatePreparation p(s, [&](const QString &, const QString &) { return launched = true; });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(p.run(ui), Outcome::Failed);
        QVERIFY2(clock.elapsed() < 10000, "the wait is bounded");
        QCOMPARE(ui.shown.size(), 1);
        // Only the first line of the message is fixed; what follows depends on the cause. The
        // timeout text is checked just for the silent server.
        QVERIFY2(ui.shown.first().startsWith(QStringLiteral("error: 获取版本号失败!\n")), qPrintable(ui.shown.first()));
        if (how == QLatin1String("silent"))
            QVERIFY(ui.shown.first().contains(QStringLiteral("连接升级服务器超时")));
        QVERIFY(!launched);
        QVERIFY(!QFileInfo::exists(fx.backup));
        QVERIFY(!fx.has(QStringLiteral("Update.txt")));
    }

    // A server that trickles forever, or sends more than the version file or the
    // list may hold: each request ends by its deadline or at its limit, with a
    // message, and the program folder stays as it was.
    void boundedDownloads_data()
    {
        // Two files times three ways of misbehaving. The byte counts in the expected messages are
        // written out, while the test body takes the size to send from UpdateFiles, so a changed
        // limit has to be followed up here.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("failure"); // how the message begins
        QTest::addColumn<QString>("reason");  // what it says of the server

        const QString ver = QStringLiteral("/dn/Ver.txt"), list = QStringLiteral("/dn/Update.txt");
        const QString noVersion = QStringLiteral("error: 获取版本号失败!\n");
        const QString noList = QStringLiteral("error: 下载升级清单失败!\n");
        const QString late = QStringLiteral("连接升级服务器超时");
        QTest::newRow("version file trickles forever") << ver << "trickle" << noVersion << late;
        QTest::newRow("version file one byte over its limit") << ver << "over" << noVersion << "超过 65536 字节";
        QTest::newRow("version file streams without a length") << ver << "stream" << noVersion << "超过 65536 字节";
        QTest::newRow("list trickles forever") << list << "trickle" << noList << late;
        QTest::newRow("list one byte over its limit") << list << "over" << noList << "超过 1048576 字节";
        QTest::newRow("list streams without a length") << list << "stream" << noList << "超过 1048576 字节";
    }
    void boundedDownloads()
    {
        QFETCH(QString, path);
        QFETCH(QString, how);
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        UpdaterFixture fx;
        fx.server.set(QStringLiteral("/dn/Ver.txt"), UpdaterFixture::versionText("3.1"));
        fx.server.set(QStringLiteral("/dn/Update.txt"), "the list");
        // The two files have separate limits: 65536 bytes for the version file and 1048576 for the
        // list, going by the messages expected above.
        const qint64 limit = path.endsWith(QStringLiteral("Ver.txt")) ? UpdateFiles::kVersionMaxBytes : UpdateFiles::kListMaxBytes;
        // "over" is sent with a Content-Length, as set() answers are, so its size is announced.
        // "stream" has none, so the limit can only be noticed by counting what arrives. With
        // pieces of 65536 bytes the version file passes its limit in the second piece and the list
        // in the seventeenth.
        if (how == QLatin1String("trickle"))
            fx.server.setTrickle(path, "x", 50, 400); // 20 s, far past the deadline
        else if (how == QLatin1String("over"))
            fx.server.set(path, QByteArray(limit + 1, 'x'));
        else
            fx.server.setTrickle(path, QByteArray(64 * 1024, 'x'), 0, 1000); // 64 MB at full speed
        fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
        // An earlier list is already there, so the snapshot also shows that a broken download
        // neither replaces nor empties it.
        fx.write(QStringLiteral("Update.txt"), "an old list");
        fx.installInstaller();
        const QStringList before = UpdaterFixture::snapshot(fx.program);
        UpdateSettings s = fx.settings();
        // The deadline has to end the transfer as a whole. The trickle sends a byte every 50 ms,
        // so a timeout that started again with each byte would not fire within these 500 ms gaps.
        s.deadlineMs = 500;

        RecordingUi ui;
        bool launched = false;
        UpdatePreparation p(s, [&](const QString &, const QString &) { return launched = true; });
        QCOMPARE(p.run(ui), Outcome::Failed);
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY2(ui.shown.first().startsWith(failure), qPrintable(ui.shown.first()));
        QVERIFY2(ui.shown.first().contains(reason), qPrintable(ui.shown.first()));
        QVERIFY(!launched);
        QCOMPARE(UpdaterFixture::snapshot(fx.program), before);
    }

    // The list and the server's Ver.txt are written into the program folder,
    // never through a link to a place outside it.
    void linkedListFileRefused()
    {
#ifdef Q_OS_WIN
        // QSKIP returns from the function, so the rest is compiled on Windows but not run.
        QSKIP("making links needs rights a test run may not have");
#endif
        UpdaterFixture fx;
        fx.server.set(QStringLiteral("/dn/Ver.txt"), UpdaterFixture::versionText("3.1"));
        fx.server.set(QStringLiteral("/dn/Update.txt"), "the list");
        fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
        fx.installInstaller();
        // Beside the program folder but still under the fixture's root, so the test touches
        // nothing of the real user.
        const QString outside = fx.root.filePath(QStringLiteral("outside"));
        QDir().mkpath(outside);
        QFile f(outside + QStringLiteral("/profile"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("someone else's file");
        f.close();
        // The first argument is the existing target, the second the link to create. A plain write
        // to Update.txt would follow the link and overwrite the profile file.
        QVERIFY(QFile::link(outside + QStringLiteral("/profile"), fx.program + QStringLiteral("/Update.txt")));
        // Taken after the target file is complete, so any later difference comes from the run
        // itself.
        const QStringList before = UpdaterFixture::snapshot(outside);

        RecordingUi ui;
        const Run r = prepare(fx, ui);
        QCOMPARE(r.outcome, Outcome::Failed);
        QVERIFY(r.launched.isEmpty());
        QCOMPARE(ui.shown, QStringList{QStringLiteral("error: 保存升级清单失败!\n")
                                       + QDir::toNativeSeparators(fx.program + QStringLiteral("/Update.txt"))
                                       + QStringLiteral(" 指向程序文件夹之外,不能写入。")});
        QCOMPARE(UpdaterFixture::snapshot(outside), before);
        // The list is saved before the server's version file, so a refused list must leave no
        // Ver.txt.new that would speak of an update under way.
        QVERIFY(!fx.has(QStringLiteral("Ver.txt.new")));
    }

    // The list cannot be fetched: the installer is not started on an old list.
    void listMissingStops()
    {
        UpdaterFixture fx;
        // Only the version file is served, so the request for the list gets a 404 after the
        // comparison has already called for an update.
        fx.server.set(QStringLiteral("/dn/Ver.txt"), UpdaterFixture::versionText("3.1"));
        fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
        fx.write(QStringLiteral("Update.txt"), "an old list");
        fx.installInstaller();
        RecordingUi ui;
        const Run r = prepare(fx, ui);
        QCOMPARE(r.outcome, Outcome::Failed);
        QVERIFY(r.launched.isEmpty());
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY(ui.shown.first().startsWith(QStringLiteral("error: 下载升级清单失败!\n")));
        // The old list stays on disk untouched; what protects the user is that the installer is
        // not launched with it.
        QCOMPARE(fx.read(QStringLiteral("Update.txt")), QByteArray("an old list"));
    }

    // The marker file in the program folder is what turns an ordinary installation into a packaged
    // one. The installer is present as well, so its absence cannot be the reason that nothing
    // starts.
    void packageInstallTellsAndReplacesNothing()
    {
        // A package owns the programs: a newer version is told with where to get
        // its package; nothing is backed up, fetched or started.
        UpdaterFixture fx;
        fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
        fx.write(UpdateFiles::kPackageMarker, "package");
        fx.installInstaller();
        fx.server.set(QStringLiteral("/dn/Ver.txt"), UpdaterFixture::versionText("3.1"));
        const QStringList before = UpdaterFixture::snapshot(fx.program);
        RecordingUi ui;
        const Run r = prepare(fx, ui);
        QCOMPARE(r.outcome, Outcome::PackageInstall);
        QVERIFY(r.launched.isEmpty());
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY2(ui.shown[0].startsWith(QStringLiteral("information[ 澄穗软件 提示]: 服务器上有新版本 3.1(本机 2.5)")),
                 qPrintable(ui.shown[0]));
        // The message has to carry the server's address, which differs from run to run because the
        // port does, so it is looked for and not compared as a whole.
        QVERIFY(ui.shown[0].contains(fx.server.base()));
        QCOMPARE(UpdaterFixture::snapshot(fx.program), before);
        QVERIFY(!QFileInfo::exists(fx.backup));
        // One request in total: the version is asked for, the list never is. This must be checked
        // before the second run below, which adds a request of its own.
        QCOMPARE(fx.server.requests(), QStringList{QStringLiteral("/dn/Ver.txt")});

        // The same version: the usual answer.
        fx.server.set(QStringLiteral("/dn/Ver.txt"), UpdaterFixture::versionText("2.5"));
        RecordingUi same;
        QCOMPARE(prepare(fx, same).outcome, Outcome::UpToDate);
    }

    // The lock is tested before anything else happens: no request reaches the server and no backup
    // appears.
    void clinicRunningRefused()
    {
        UpdaterFixture fx;
        fx.server.set(QStringLiteral("/dn/Ver.txt"), UpdaterFixture::versionText("3.1"));
        fx.server.set(QStringLiteral("/dn/Update.txt"), "the list");
        fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
        fx.installInstaller();
        // The test process holds this lock itself. Its owner is therefore alive, which sets it
        // apart from the leftover file in staleLockIgnored(). tryLock(0) does not wait, so a lock
        // that is already taken fails the test at once.
        QLockFile clinic(fx.locks + QStringLiteral("/rozozirazo-4242.lock"));
        QVERIFY(clinic.tryLock(0));

        RecordingUi ui;
        const Run r = prepare(fx, ui);
        QCOMPARE(r.outcome, Outcome::ClinicRunning);
        QCOMPARE(ui.shown, QStringList{QStringLiteral("message: 请先关闭牙科软件,再点击该按钮")});
        QVERIFY(fx.server.requests().isEmpty());
        QVERIFY(!QFileInfo::exists(fx.backup));

        // Once the clinic has ended, the same attempt goes through.
        clinic.unlock();
        // A new recorder keeps the refusal shown above out of the second attempt.
        RecordingUi again;
        QCOMPARE(prepare(fx, again).outcome, Outcome::InstallerStarted);
    }

    // A lock left by a clinic that died does not block the update.
    void staleLockIgnored()
    {
        // Equal versions make this the shortest complete run: it needs neither installer nor list,
        // and reaching UpToDate proves that the lock check was passed.
        UpdaterFixture fx;
        fx.server.set(QStringLiteral("/dn/Ver.txt"), UpdaterFixture::versionText("2.5"));
        fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
        QFile stale(fx.locks + QStringLiteral("/rozozirazo-1.lock"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // QLockFile's own layout: process id, application name, host name.
        stale.write("2147483646\nclinic\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        RecordingUi ui;
        QCOMPARE(prepare(fx, ui).outcome, Outcome::UpToDate);
    }

    void backupFolderCannotBeCreated()
    {
        UpdaterFixture fx;
        fx.server.set(QStringLiteral("/dn/Ver.txt"), UpdaterFixture::versionText("3.1"));
        fx.server.set(QStringLiteral("/dn/Update.txt"), "the list");
        fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
        fx.installInstaller();
        // A file where the backup folder's parent should be.
        QFile blocker(fx.root.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        UpdateSettings s = fx.settings();
        // No folder can be made below a plain file, whatever rights the user has, so this fails
        // for root too, where a write-protected parent might not.
        s.backupFolder = fx.root.filePath(QStringLiteral("blocker/vudaze/bak"));

        RecordingUi ui;
        bool launched = false;
        UpdatePreparation p(s, [&](const QString &, const QString &) { return launched = true; });
        QCOMPARE(p.run(ui), Outcome::Failed);
        // The message names the full folder in the platform's own notation, because the user is
        // asked to create it by hand.
        QCOMPARE(ui.shown, QStringList{QStringLiteral("message: 备份文件夹创建失败!请自行创建文件夹(")
                                       + QDir::toNativeSeparators(s.backupFolder) + QLatin1Char(')')});
        QVERIFY(!launched);
        // The backup comes before the download of the list, so a run that stops here has not
        // fetched it.
        QVERIFY(!fx.has(QStringLiteral("Update.txt")));
    }

    // The backup is the only way back: a copy that fails stops the update.
    void failedCopyStops()
    {
#ifndef Q_OS_LINUX
        QSKIP("needs a folder nobody may write into, even root: /proc");
#endif
        UpdaterFixture fx;
        fx.server.set(QStringLiteral("/dn/Ver.txt"), UpdaterFixture::versionText("3.1"));
        fx.server.set(QStringLiteral("/dn/Update.txt"), "the list");
        fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
        fx.installInstaller();
        UpdateSettings s = fx.settings();
        // This folder exists, so the step that creates the backup folder has nothing to do and the
        // failure comes from the copying. That is why the message differs from the one in
        // backupFolderCannotBeCreated().
        s.backupFolder = QStringLiteral("/proc");
        RecordingUi ui;
        bool launched = false;
        UpdatePreparation p(s, [&](const QString &, const QString &) { return launched = true; });
        QCOMPARE(p.run(ui), Outcome::Failed);
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY2(ui.shown.first().startsWith(QStringLiteral("error: 备份程序文件夹失败,升级已停止。\n")),
                 qPrintable(ui.shown.first()));
        QVERIFY(!launched);
        QVERIFY(!fx.has(QStringLiteral("Update.txt")));
        QVERIFY(!fx.has(QStringLiteral("Ver.txt.new")));
    }

    // A new backup replaces the earlier one only when complete; a backup folder
    // inside the program folder is not copied into itself.
    void backupReplacesEarlierOne()
    {
        UpdaterFixture fx;
        fx.server.set(QStringLiteral("/dn/Ver.txt"), UpdaterFixture::versionText("3.1"));
        fx.server.set(QStringLiteral("/dn/Update.txt"), "the list");
        fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
        fx.write(QStringLiteral("basedata/zrdata.db"), "data");
        fx.installInstaller();
        UpdateSettings s = fx.settings();
        // The hard case for a recursive copy: the target lies inside the source, and without
        // leaving it out the backup would pick up its own files.
        s.backupFolder = fx.program + QStringLiteral("/bak");
        // A file that the program folder itself does not have, so it can only survive if the new
        // backup were merged into the old one.
        fx.write(QStringLiteral("bak/clinic/gone.txt"), "an earlier backup");

        RecordingUi ui;
        UpdatePreparation p(s, [](const QString &, const QString &) { return true; });
        QCOMPARE(p.run(ui), Outcome::InstallerStarted);
        QCOMPARE(fx.read(QStringLiteral("bak/clinic/basedata/zrdata.db")), QByteArray("data"));
        QCOMPARE(fx.read(QStringLiteral("bak/clinic/Ver.txt")), UpdaterFixture::versionText("2.5"));
        // The earlier backup is replaced as a whole, not overlaid: a file left from it would come
        // back when the backup is restored.
        QVERIFY(!fx.has(QStringLiteral("bak/clinic/gone.txt")));
        QVERIFY(!fx.has(QStringLiteral("bak/clinic/bak")));
        // Neither of these neighbours of bak/clinic may remain after a run that succeeded.
        QVERIFY(!fx.has(QStringLiteral("bak/clinic.copying")));
        QVERIFY(!fx.has(QStringLiteral("bak/clinic.previous")));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included after the
// class; without it the test would not link.
UPDATER_TEST(PrepareTest)
#include "PrepareTest.moc"
