// Pictures of the updater's windows under a virtual X server:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/tests/updater/updater_screens OUTDIR
// The whole screen shows where the window sits.
#include "updater/TF_OnLineUpdate.h"
#include "updater/TfmInstall.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// Shows the two windows one after the other and saves their pictures; it ends with 1 if a window
// is never exposed.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("软件升级"));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens");
    QDir().mkpath(out);
    QTemporaryDir program;
    QFile ver(program.filePath(QStringLiteral("Ver.txt")));
    ver.open(QIODevice::WriteOnly);
    ver.write("[SoftAtt]\r\nVer=2.5\r\n");
    // Closing flushes the text, so the version is on disk before the settings and the window are
    // created.
    ver.close();
    UpdateSettings s = UpdateSettings::load(program.path());

    // The callback returns false and starts nothing.
    TF_OnLineUpdate w(s, true, [](const QString &, const QString &) { return false; });
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    QTest::qWait(300);
    // The status text is set by hand, so the picture needs no download.
    w.rlINfo->setText(QStringLiteral("进行版本比较..."));
    QTest::qWait(100);
    w.grab().save(out + QStringLiteral("/TF_OnLineUpdate.png"));
    // Window id 0 stands for the whole screen, while grab() above renders just the widget without
    // its frame.
    w.screen()->grabWindow(0).save(out + QStringLiteral("/TF_OnLineUpdate_screen.png"));
    w.hide();

    TfmInstall install(s, QByteArray());
    install.show();
    if (!QTest::qWaitForWindowExposed(&install))
        return 1;
    install.rlINfo->setText(QStringLiteral("正在下载 report/sf.fr3 (2/5)..."));
    QTest::qWait(200);
    install.grab().save(out + QStringLiteral("/TfmInstall.png"));
    return 0;
}
