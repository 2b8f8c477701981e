/*
 * Sets up the application object, its look and its date formats, then resolves and prepares the
 * program folder and opens the database with options taken from it.
 */
#include "shell/AppLook.h"
#include "shell/DateFormats.h"
#include "shell/DemoClinic.h"
#include "shell/ProgramFolder.h"
#include "shell/QtPrompter.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("clinic"));
    QApplication::setApplicationDisplayName(QStringLiteral("rozozirazo"));
    QApplication::setQuitOnLastWindowClosed(false);
    AppLook::install(app);
    DateFormats::install();

    QtPrompter prompter;
    // Needs the QApplication above: its constructor removes the options Qt itself understands, so
    // args holds only the rest.
    const QStringList args = QApplication::arguments();
    const ProgramFolder folder = ProgramFolder::resolve(args, QApplication::applicationDirPath());
    Startup::prepareFolder(folder, QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("report")));

    Database db;
    QString error;
    bool created = false;
    if (!Startup::openDatabase(db, Startup::databaseOptions(folder), QStringLiteral("580917"), &error, &created)) {
        qWarning("%s", qPrintable(error));
        prompter.ShowMessage(QStringLiteral("发生错误!请联系管理员!"));
        return 1;
    }
    // The created flag comes back from openDatabase, so --demo leaves a database that already
    // existed without generated records.
    if (args.contains(QStringLiteral("--demo")) && created)
        DemoClinic::generate(db, DemoClinic::Options{});
    return 0;
}
