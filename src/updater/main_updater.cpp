#include "updater/TF_OnLineUpdate.h"
#include "updater/UpdaterApp.h"

#include <QApplication>

// zr_OnLineUpdate: started by the clinic program's "在线升级". It works on the
// folder its own executable lies in; arguments are ignored, so no caller can
// point it at another folder.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpUpdaterApp(app, QStringLiteral("zr_OnLineUpdate"));

    const UpdateSettings settings = UpdateSettings::load(QApplication::applicationDirPath());
    TF_OnLineUpdate window(settings, TF_OnLineUpdate::connectedToNetwork());
    window.show();
    return app.exec();
}
