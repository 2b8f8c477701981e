/*
 * Gives the application its names and its translator; the caller must already have built the
 * QApplication.
 */
#include "updater/UpdaterApp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void SetUpUpdaterApp(QApplication &app, const QString &name)
{
    QApplication::setApplicationName(name);
    QApplication::setApplicationDisplayName(QStringLiteral("软件升级"));
    // Owned by app, so it outlives this function; if loading fails, Qt's texts stay untranslated.
    auto *qtTexts = new QTranslator(&app);
    if (qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTexts);
}
