#include "updater/TF_OnLineUpdate.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// zr_OnLineUpdate: started by the clinic program's "在线升级". It works on the
// folder its own executable lies in; arguments are ignored, so no caller can
// point it at another folder.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zr_OnLineUpdate"));
    QApplication::setApplicationDisplayName(QStringLiteral("软件升级"));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    const UpdateSettings settings = UpdateSettings::load(QApplication::applicationDirPath());
    TF_OnLineUpdate window(settings, TF_OnLineUpdate::connectedToNetwork());
    window.show();
    return app.exec();
}
