#include "updater/TfmInstall.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#ifndef UPDATE_PUBLIC_KEY
#define UPDATE_PUBLIC_KEY ""
#endif

// Update: the installer zr_OnLineUpdate starts. It installs the signed list in
// the folder it lies in, trusting only the public key built in here.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Update"));
    QApplication::setApplicationDisplayName(QStringLiteral("软件升级"));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    const UpdateSettings settings = UpdateSettings::load(QApplication::applicationDirPath());
    TfmInstall window(settings, UpdateInstaller::keyFromHex(QByteArrayLiteral(UPDATE_PUBLIC_KEY)));
    window.show();
    QTimer::singleShot(100, &window, &TfmInstall::install);
    const int rc = app.exec();
    return rc == 0 && window.succeeded() ? 0 : 1;
}
