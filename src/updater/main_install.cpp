#include "updater/TfmInstall.h"
#include "updater/UpdaterApp.h"

#include <QApplication>
#include <QTimer>

#ifndef UPDATE_PUBLIC_KEY
#define UPDATE_PUBLIC_KEY ""
#endif

// Update: the installer zr_OnLineUpdate starts. It installs the signed list in
// the folder it lies in, trusting only the public key built in here.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpUpdaterApp(app, QStringLiteral("Update"));

    const UpdateSettings settings = UpdateSettings::load(QApplication::applicationDirPath());
    TfmInstall window(settings, UpdateInstaller::keyFromHex(QByteArrayLiteral(UPDATE_PUBLIC_KEY)));
    window.show();
    QTimer::singleShot(100, &window, &TfmInstall::install);
    const int rc = app.exec();
    return rc == 0 && window.succeeded() ? 0 : 1;
}
