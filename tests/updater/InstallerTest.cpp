/*
 * Runs the update installer against a temporary program folder and a test server, and checks both
 * what the user is told and what is on disk afterwards. Most tests call prepared to bring the
 * folder to the point where the installer takes over, change one thing, run install and compare
 * the messages in RecordingUi. The tests for failures end in nothingReplaced, which holds the
 * all-or-nothing rule in one place. The last tests need no folder: they check key parsing, the
 * text format of the signed list and the paths a list may name.
 */
#include "UpdaterFixture.h"
#include "UpdaterTestMain.h"
#include "updater/TfmInstall.h"
#include "updater/UpdateInstaller.h"
#include "updater/UpdatePreparation.h"

#include <QDirIterator>
#include <QLockFile>
#include <QTest>
#include <QTimer>
#include <sodium.h>

namespace {

const FileList kOld = {
    {QStringLiteral("zr_OnLineUpdate.exe"), "old updater"},
    {QStringLiteral("report/sf.fr3"), "old receipt"},
};
// The first two paths replace files in kOld, while the picture is new and needs a new folder. Its
// name has a blank and Chinese characters, so those pass through the list, the download and the
// disk as well.
const FileList kNew = {
    {QStringLiteral("zr_OnLineUpdate.exe"), "new updater"},
    {QStringLiteral("report/sf.fr3"), "new receipt"},
    {QStringLiteral("png/新 图片.png"), "a new picture"},
};

// The program folder of release 2.5 and release 3.1 on the server, after the
// updater has done its part (Update.txt and Ver.txt.new fetched).
void prepared(UpdaterFixture &fx)
{
    // The folder starts at 2.5, with dentra.dll as a file that no release lists.
    fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
    fx.write(QStringLiteral("dentra.dll"), "settings");
    for (const auto &[path, data] : kOld)
        fx.write(path, data);
    fx.installInstaller();
    fx.publish("3.1", kNew);
    RecordingUi ui;
    // The callback takes the place of starting the installer: it reports success and starts
    // nothing, because the tests run UpdateInstaller themselves.
    UpdatePreparation p(fx.settings(), [](const QString &, const QString &) { return true; });
    QCOMPARE(p.run(ui), UpdatePreparation::Outcome::InstallerStarted);
}

// An empty key stands for the fixture's own public key. A test of an installer without a key
// therefore has to build UpdateInstaller itself.
UpdateInstaller::Result install(UpdaterFixture &fx, RecordingUi &ui, QByteArray key = {})
{
    UpdateInstaller installer(fx.settings(), key.isEmpty() ? fx.keys.first : key);
    return installer.run(ui);
}

const QString kStagingName = QStringLiteral(".update-staging");

// The program folder as it was before: old files, old version, no leftovers.
void nothingReplaced(const UpdaterFixture &fx)
{
    for (const auto &[path, data] : kOld)
        QCOMPARE(fx.read(path), data);
    // The png folder comes only with the new release, so finding it would mean a new file was put
    // in place or a created folder was left behind.
    QVERIFY(!fx.has(QStringLiteral("png")));
    QCOMPARE(fx.read(QStringLiteral("Ver.txt")), UpdaterFixture::versionText("2.5"));
    QVERIFY(!fx.has(QStringLiteral(".update-staging")));
    // Searches the sub-folders and hidden files too, because a backup would lie next to the file
    // it was made from.
    QDirIterator it(fx.program, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        QVERIFY2(!it.next().endsWith(QStringLiteral(".update-old")), qPrintable(it.filePath()));
}

} // namespace

// The installer: a signed list, checked files, all of them put in place or none.
class InstallerTest : public QObject {
    Q_OBJECT
private slots:
    // The normal path from 2.5 to 3.1: one message, the new files and version in place, and no
    // working files left.
    void goodUpdate()
    {
        UpdaterFixture fx;
        prepared(fx);
        RecordingUi ui;
        const UpdateInstaller::Result r = install(fx, ui);
        QVERIFY(r.ok);
        QCOMPARE(ui.shown, QStringList{QStringLiteral("information[ 澄穗软件 提示]: 升级完成,当前版本: 3.1")});
        for (const auto &[path, data] : kNew)
            QCOMPARE(fx.read(path), data);
        QCOMPARE(fx.read(QStringLiteral("Ver.txt")), UpdaterFixture::versionText("3.1"));
        QCOMPARE(fx.read(QStringLiteral("dentra.dll")), QByteArray("settings")); // not listed: untouched
        QVERIFY(!fx.has(QStringLiteral("Ver.txt.new")));
        QVERIFY(!fx.has(QStringLiteral(".update-staging")));
        // The old copies kept during the replacement must be gone after success, for listed files
        // and for Ver.txt alike.
        QVERIFY(!fx.has(QStringLiteral("report/sf.fr3.update-old")));
        QVERIFY(!fx.has(QStringLiteral("Ver.txt.update-old")));
        QCOMPARE(ui.statuses.first(), QStringLiteral("正在检查升级清单..."));
        // The picture is the third of the three files in kNew, which is why the counter reads 3/3.
        QVERIFY(ui.statuses.contains(QStringLiteral("正在下载 png/新 图片.png (3/3)...")));
        QCOMPARE(ui.statuses.last(), QStringLiteral("正在替换文件..."));
    }

    // A file on the server that differs from the signed list: nothing replaced,
    // even though the files before it were fine.
    void tamperedFile()
    {
        UpdaterFixture fx;
        prepared(fx);
        // Both texts are 11 bytes long, so the size check passes and the hash has to catch the
        // difference. The file is second in the list, after one that is intact.
        fx.server.set(QStringLiteral("/dn/files/report/sf.fr3"), "evil receip"); // the listed size, another hash
        RecordingUi ui;
        QVERIFY(!install(fx, ui).ok);
        QCOMPARE(ui.shown, QStringList{QStringLiteral("error: 文件 report/sf.fr3 校验失败,与升级清单不符。\n未替换任何文件。")});
        nothingReplaced(fx);
    }

    void missingFile()
    {
        UpdaterFixture fx;
        prepared(fx);
        // The last file of the list is the one removed, so the two before it have already been
        // downloaded when the failure comes.
        fx.server.remove(QStringLiteral("/dn/files/png/新 图片.png"));
        RecordingUi ui;
        QVERIFY(!install(fx, ui).ok);
        QCOMPARE(ui.shown.size(), 1);
        // The reason in the middle comes from the network layer, so only the start and the end of
        // the message are fixed here.
        QVERIFY2(ui.shown.first().startsWith(QStringLiteral("error: 下载文件 png/新 图片.png 失败: ")), qPrintable(ui.shown.first()));
        QVERIFY(ui.shown.first().endsWith(QStringLiteral("\n未替换任何文件。")));
        nothingReplaced(fx);
    }

    void badSignature_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("signed with another key") << "other key";
        QTest::newRow("list edited after signing") << "edited";
        QTest::newRow("no signature") << "unsigned";
        QTest::newRow("the installer trusts another key") << "wrong trust";
    }
    // Runs the four ways a signature can fail to fit. They must give the same message, and the
    // download must not begin.
    void badSignature()
    {
        QFETCH(QString, how);
        UpdaterFixture fx;
        prepared(fx);
        // Starts from a genuine list and its matching key; each case below then changes the list
        // or the key, not both.
        QByteArray list = fx.read(QStringLiteral("Update.txt"));
        QByteArray trusted = fx.keys.first;
        if (how == QLatin1String("other key")) {
            // Same version and files, signed with the secret half of a fresh pair that the
            // installer does not know.
            list = fx.signedList("3.1", kNew, UpdateList::makeKeyPair().second);
        } else if (how == QLatin1String("edited")) {
            // The attacker's file with its true hash, under the genuine signature.
            const QByteArray genuine = QCryptographicHash::hash("new receipt", QCryptographicHash::Sha256).toHex();
            const QByteArray evil = QCryptographicHash::hash("evil receipt", QCryptographicHash::Sha256).toHex();
            // Swaps one hash in the signed text and keeps the signature line, so the signature no
            // longer fits what it covers.
            list.replace(genuine, evil);
            fx.server.set(QStringLiteral("/dn/files/report/sf.fr3"), "evil receipt");
        } else if (how == QLatin1String("unsigned")) {
            // Cuts the text at the signature line and leaves the rest of the list as it was.
            list = list.left(list.indexOf("signature "));
        } else {
            // Here the list stays genuine and the installer gets the public half of an unrelated
            // pair.
            trusted = UpdateList::makeKeyPair().first;
        }
        fx.write(QStringLiteral("Update.txt"), list);
        RecordingUi ui;
        QVERIFY(!install(fx, ui, trusted).ok);
        QCOMPARE(ui.shown, QStringList{QStringLiteral("error: 升级清单的签名无效,升级文件不可信。\n未替换任何文件。")});
        nothingReplaced(fx);
        // Nothing was even fetched from a list that is not trusted.
        QVERIFY(!fx.server.requests().contains(QStringLiteral("/dn/files/report/sf.fr3")));
    }

    // Ver.txt comes unsigned: one naming another version than the list is refused.
    void versionFileMustMatchList()
    {
        UpdaterFixture fx;
        prepared(fx);
        // Replaces the fetched version file, so it says 9.9 while the signed list says 3.1.
        fx.write(QStringLiteral("Ver.txt.new"), UpdaterFixture::versionText("9.9"));
        RecordingUi ui;
        QVERIFY(!install(fx, ui).ok);
        QCOMPARE(ui.shown, QStringList{QStringLiteral("error: 版本文件与升级清单不符。\n未替换任何文件。")});
        nothingReplaced(fx);
    }

    // One file cannot be put in place after others were: those go back.
    void failedReplacementRollsBack()
    {
        UpdaterFixture fx;
        FileList files = kNew;
        // dentra.dll is an ordinary file in the program folder, so nothing can be created beneath
        // it. The entry comes last, after files that can be replaced and then have to be restored.
        files.append({QStringLiteral("dentra.dll/inside.txt"), "cannot go under a file"});
        fx.write(QStringLiteral("Ver.txt"), UpdaterFixture::versionText("2.5"));
        fx.write(QStringLiteral("dentra.dll"), "settings");
        for (const auto &[path, data] : kOld)
            fx.write(path, data);
        fx.publish("3.1", files);
        // The list and the new version file are written directly, without running the preparation
        // step, so the installer starts from exactly this list.
        fx.write(QStringLiteral("Update.txt"), fx.signedList("3.1", files));
        fx.write(QStringLiteral("Ver.txt.new"), UpdaterFixture::versionText("3.1"));
        RecordingUi ui;
        QVERIFY(!install(fx, ui).ok);
        // The message shows the path with the platform's separators, so the expected text is
        // converted in the same way.
        QCOMPARE(ui.shown, QStringList{QStringLiteral("error: 无法替换文件 ")
                                       + QDir::toNativeSeparators(fx.program + QStringLiteral("/dentra.dll/inside.txt"))
                                       + QStringLiteral(",已恢复原来的文件。\n未替换任何文件。")});
        nothingReplaced(fx);
        // nothingReplaced does not look at dentra.dll, so its content is checked here.
        QCOMPARE(fx.read(QStringLiteral("dentra.dll")), QByteArray("settings"));
    }

    // Three reasons to refuse, tried in turn on one folder. Each block must remove its own
    // obstacle, or the next one could be refused for the wrong reason.
    void refusals()
    {
        UpdaterFixture fx;
        prepared(fx);
        {
            // The lock is held by this object and released at the end of the block. tryLock(0)
            // does not wait, so a lock already taken fails at once.
            QLockFile clinic(fx.locks + QStringLiteral("/rozozirazo-77.lock"));
            QVERIFY(clinic.tryLock(0));
            RecordingUi ui;
            QVERIFY(!install(fx, ui).ok);
            QCOMPARE(ui.shown, QStringList{QStringLiteral("error: 请先关闭牙科软件,再运行升级程序。\n未替换任何文件。")});
        }
        {
            RecordingUi ui;
            UpdateInstaller noKey(fx.settings(), UpdateInstaller::keyFromHex(""));
            QVERIFY(!noKey.run(ui).ok);
            QCOMPARE(ui.shown, QStringList{QStringLiteral("error: 升级程序没有配置验证公钥,无法安装升级。\n未替换任何文件。")});
        }
        {
            // Files a package owns are replaced only by a newer package.
            fx.write(UpdateFiles::kPackageMarker, "package");
            RecordingUi ui;
            QVERIFY(!install(fx, ui).ok);
            QCOMPARE(ui.shown, QStringList{QStringLiteral("error: 本机的程序是用安装包安装的,只能用新版本的安装包升级。\n未替换任何文件。")});
            QVERIFY(QFile::remove(fx.program + QLatin1Char('/') + UpdateFiles::kPackageMarker));
        }
        nothingReplaced(fx);
        // The same server served all three attempts, so a count of 0 shows that none of them got
        // as far as downloading this file.
        QVERIFY(fx.server.requests().count(QStringLiteral("/dn/files/report/sf.fr3")) == 0);
    }

    // The clinic started while the files came in: checked again before replacing.
    void clinicStartedDuringDownload()
    {
        UpdaterFixture fx;
        prepared(fx);
        // Created here but not locked yet, so the installer's first check finds no running clinic.
        QLockFile clinic(fx.locks + QStringLiteral("/rozozirazo-78.lock"));
        fx.server.onRequest = [&](const QString &path) {
            // The first file request takes the lock. Later requests see isLocked and do not try
            // again.
            if (path.startsWith(QStringLiteral("/dn/files/")))
                QVERIFY(clinic.isLocked() || clinic.tryLock(0));
        };
        RecordingUi ui;
        QVERIFY(!install(fx, ui).ok);
        QCOMPARE(ui.shown, QStringList{QStringLiteral("error: 请先关闭牙科软件,再运行升级程序。\n未替换任何文件。")});
        // Shows that the download had begun, so the refusal came from the later check and not from
        // the one at the start.
        QVERIFY(fx.server.requests().contains(QStringLiteral("/dn/files/report/sf.fr3")));
        nothingReplaced(fx);
    }

    // A listed file may bring exactly its listed size, within the deadline: one
    // byte more, a server that streams on, or one that trickles forever is a
    // failure with a message, and nothing is replaced.
    void boundedFileDownloads_data()
    {
        // how picks the server's behaviour, and reason is the part of the message that must name
        // the cause.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("one byte more than listed") << "over" << "超过 11 字节";
        QTest::newRow("streams on without a length") << "stream" << "超过 11 字节";
        QTest::newRow("trickles forever") << "trickle" << "连接升级服务器超时";
    }
    void boundedFileDownloads()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        UpdaterFixture fx;
        prepared(fx);
        const QString path = QStringLiteral("/dn/files/report/sf.fr3"); // "new receipt", 11 bytes
        // The extra "!" makes 12 bytes where the list allows 11.
        if (how == QLatin1String("over"))
            fx.server.set(path, "new receipt!");
        else if (how == QLatin1String("stream"))
            fx.server.setTrickle(path, QByteArray(64 * 1024, 'x'), 0, 1000);
        else
            fx.server.setTrickle(path, "n", 200, 100); // 20 s, far past the deadline, below the size
        UpdateSettings s = fx.settings();
        // At one byte every 200 ms, only about three of the 11 bytes can arrive in 500 ms, so the
        // trickle case ends by the deadline and not by size.
        s.deadlineMs = 500;
        RecordingUi ui;
        QVERIFY(!UpdateInstaller(s, fx.keys.first).run(ui).ok);
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY2(ui.shown.first().startsWith(QStringLiteral("error: 下载文件 report/sf.fr3 失败: ")), qPrintable(ui.shown.first()));
        QVERIFY2(ui.shown.first().contains(reason), qPrintable(ui.shown.first()));
        QVERIFY(ui.shown.first().endsWith(QStringLiteral("\n未替换任何文件。")));
        nothingReplaced(fx);
    }

    // Links out of the program folder are never followed: a linked staging
    // folder is not emptied, a linked sub-folder or file is not written
    // through; nothing outside changes. A link that stays inside is fine.
    void linksOutOfTheFolder_data()
    {
        // link is the path that gets replaced by a link, and the refusal text must name that path.
        // The last row points to a folder that is still inside, where the update has to succeed.
        QTest::addColumn<QString>("link");   // made in the program folder
        QTest::addColumn<bool>("inside");    // it points into the program folder
        QTest::addColumn<QString>("refusal"); // empty: the update goes through
        QTest::newRow("staging folder") << ".update-staging" << false
                                        << "暂存文件夹 .update-staging 是一个链接,为安全起见升级已停止。";
        QTest::newRow("sub-folder") << "report" << false << "report/sf.fr3 经由链接指向程序文件夹之外,为安全起见升级已停止。";
        QTest::newRow("listed file") << "zr_OnLineUpdate.exe" << false
                                     << "zr_OnLineUpdate.exe 经由链接指向程序文件夹之外,为安全起见升级已停止。";
        QTest::newRow("version file") << "Ver.txt" << false << "Ver.txt 经由链接指向程序文件夹之外,为安全起见升级已停止。";
        QTest::newRow("sub-folder linked inside") << "report" << true << "";
    }
    void linksOutOfTheFolder()
    {
#ifdef Q_OS_WIN
        QSKIP("making links needs rights a test run may not have");
#endif
        QFETCH(QString, link);
        QFETCH(bool, inside);
        QFETCH(QString, refusal);
        UpdaterFixture fx;
        prepared(fx);
        // What the link points to holds what the program folder held there;
        // the outside folder holds a file of someone else's as well.
        const QString outside = fx.root.filePath(QStringLiteral("outside"));
        // The path is relative to the program folder, so this lands in the outside folder next to
        // it.
        fx.write(QStringLiteral("../outside/keep.txt"), "someone else's file");
        const QString linkPath = fx.program + QLatin1Char('/') + link;
        QString target = inside ? fx.program + QStringLiteral("/kept-elsewhere") : outside + QStringLiteral("/folder");
        // A listed file keeps its name at the target: Ver.txt moves to outside/Ver.txt. Folders,
        // and the staging folder that does not exist yet, use the target chosen above.
        if (QFileInfo(linkPath).isFile())
            target = outside + QLatin1Char('/') + link;
        // What is already there is moved, so it reads the same through the link as before. The
        // staging folder has nothing to move and gets an empty target.
        if (QFileInfo::exists(linkPath))
            QVERIFY(QDir().rename(linkPath, target));
        else
            QVERIFY(QDir().mkpath(target));
        QVERIFY(QFile::link(target, linkPath));
        // Taken after the move and the link, so the test's own changes do not count as
        // differences.
        const QStringList before = UpdaterFixture::snapshot(outside);

        RecordingUi ui;
        const UpdateInstaller::Result r = install(fx, ui);
        // Compared before the cases part, so it covers the accepted link as well as the refused
        // ones.
        QCOMPARE(UpdaterFixture::snapshot(outside), before);
        if (refusal.isEmpty()) {
            QVERIFY(r.ok);
            // report/sf.fr3 was written through the link, so the new content is found in the
            // folder it points to.
            QCOMPARE(fx.read(QStringLiteral("kept-elsewhere/sf.fr3")), QByteArray("new receipt"));
            // The link itself must survive the update and not be turned into a real folder.
            QVERIFY(QFileInfo(linkPath).isSymLink());
            return;
        }
        QVERIFY(!r.ok);
        QCOMPARE(ui.shown, QStringList{QStringLiteral("error: ") + refusal + QStringLiteral("\n未替换任何文件。")});
        // Refused before anything was fetched.
        QVERIFY(!fx.server.requests().contains(QStringLiteral("/dn/files/report/sf.fr3")));
        QVERIFY(QFileInfo(linkPath).isSymLink());
        // Removing a link leaves its target alone, so the original can be moved back for the check
        // below.
        QFile::remove(linkPath); // the rest of the folder is as it was
        // The staging folder had no original, so there is nothing to put back in that case.
        if (link != kStagingName)
            QVERIFY(QDir().rename(target, linkPath));
        nothingReplaced(fx);
    }

    // Closing the installer's window while a file comes in stops the download,
    // says nothing more and replaces nothing.
    void closingTheWindowStopsTheDownload()
    {
        UpdaterFixture fx;
        prepared(fx);
        fx.server.setTrickle(QStringLiteral("/dn/files/report/sf.fr3"), "n", 200, 100); // 20 s unless stopped
        UpdateSettings s = fx.settings();
        // Longer than the 20 s trickle, so a timeout cannot be what ends the download.
        s.deadlineMs = 30000;
        RecordingUi ui;
        TfmInstall w(s, fx.keys.first, &ui);
        w.show();
        fx.server.onRequest = [&](const QString &path) {
            // Closes the window shortly after the request, while install() is still waiting for
            // data. This works only if the installer keeps the event loop running during a
            // download. With w as context, the timer is dropped if the window goes first.
            if (path == QLatin1String("/dn/files/report/sf.fr3"))
                QTimer::singleShot(100, &w, &QWidget::close);
        };
        w.install();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.succeeded());
        // The cancellation appears in the status line alone; no message box may follow a window
        // the user has closed.
        QVERIFY(ui.shown.isEmpty());
        QCOMPARE(ui.statuses.last(), QStringLiteral("升级已取消。\n未替换任何文件。"));
        nothingReplaced(fx);
    }

    void keyFromHex()
    {
        const QByteArray pk = UpdateList::makeKeyPair().first;
        QCOMPARE(UpdateInstaller::keyFromHex(pk.toHex()), pk);
        QCOMPARE(UpdateInstaller::keyFromHex(pk.toHex().toUpper()), pk);
        QVERIFY(UpdateInstaller::keyFromHex("").isEmpty());
        // A public key is 32 bytes, or 64 hex digits; 62 digits make just 31 bytes.
        QVERIFY(UpdateInstaller::keyFromHex(pk.toHex().left(62)).isEmpty());
        // The length is right this time, but the last two characters are not hex digits.
        QVERIFY(UpdateInstaller::keyFromHex(pk.toHex().left(62) + "zz").isEmpty());
    }

    // The layout of Update.txt as written by hand, signed with libsodium directly.
    void listFormat()
    {
        const auto [pk, sk] = UpdateList::makeKeyPair();
        // A file line holds the SHA-256 in hex, the size and the path. The first entry describes
        // the five bytes "hello", which the check further down confirms.
        const QByteArray body = "rozozirazo-update 1\n"
                                "version 3.1\n"
                                "file 2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824 5 clinic.exe\n"
                                "file e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 0 report/a b.fr3\n";
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(body.constData()), body.size(),
                             reinterpret_cast<const unsigned char *>(sk.constData()));
        // The signature covers the body up to and including its last line break, and not the
        // signature line itself.
        const QByteArray text = body + "signature " + sig.toHex() + "\n";
        UpdateList::Problem problem;
        const auto list = UpdateList::parse(text, pk, &problem);
        QVERIFY(list);
        QCOMPARE(list->version, QStringLiteral("3.1"));
        QCOMPARE(list->files.size(), 2);
        QCOMPARE(list->files[0].path, QStringLiteral("clinic.exe"));
        QCOMPARE(list->files[0].size, 5);
        QCOMPARE(list->files[0].sha256, QCryptographicHash::hash("hello", QCryptographicHash::Sha256));
        // The path runs to the end of the line, so a blank in it does not split it.
        QCOMPARE(list->files[1].path, QStringLiteral("report/a b.fr3"));
        // The library writes the same text.
        const UpdateList same{list->version, list->files};
        // Ed25519 gives the same signature for the same text and key, so the two texts can be
        // compared byte for byte.
        QCOMPARE(same.sign(sk), text);

        // A signed list whose layout is wrong is still refused.
        const QByteArray bad = "rozozirazo-update 1\nversion 3.1\nfile 2cf2 5 clinic.exe\n";
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(bad.constData()), bad.size(),
                             reinterpret_cast<const unsigned char *>(sk.constData()));
        // The text is properly signed, so the refusal has to come from the layout check; the
        // problem must therefore be Format and not the signature.
        QVERIFY(!UpdateList::parse(bad + "signature " + sig.toHex() + "\n", pk, &problem));
        QCOMPARE(problem, UpdateList::Problem::Format);
    }

    void listedPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("plain") << "clinic.exe" << true;
        QTest::newRow("folder and blank") << "report/新 报表.fr3" << true;
        QTest::newRow("parent") << "../evil.exe" << false;
        // Enters report and then climbs two levels, which ends one level above the program folder.
        QTest::newRow("parent inside") << "report/../../evil.exe" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslash") << "report\\sf.fr3" << false;
        QTest::newRow("drive") << "c:/windows/evil.dll" << false;
        QTest::newRow("empty segment") << "report//sf.fr3" << false;
        // Written in other letter case, because a file system that ignores case would take it for
        // Ver.txt.
        QTest::newRow("the version file") << "ver.TXT" << false;
        QTest::newRow("the list") << "Update.txt" << false;
        QTest::newRow("staging folder") << ".update-staging/x" << false;
        // The list keeps one file to a line, so a line break in a path would start a new entry.
        QTest::newRow("line break") << "a\nb" << false;
    }
    void listedPaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        QCOMPARE(UpdateList::validPath(path), allowed);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included here to be
// compiled.
UPDATER_TEST(InstallerTest)
#include "InstallerTest.moc"
