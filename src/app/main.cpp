#include "app/AppLinks.h"
#include "app/DemoClinic.h"
#include "app/TfmMain.h"
#include "common/AppContext.h"
#include "common/AppIcon.h"
#include "common/AppLook.h"
#include "common/DateFormats.h"
#include "common/ProgramFolder.h"
#include "common/Startup.h"
#include "common/StoreGuard.h"
#include "data/DeleteGuard.h"
#include "patients/PatientSearchIndex.h"
#include "prompt/QtPrompter.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QProxyStyle>

namespace {

// Tool tips appear after a second, not at once.
class ClinicStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 1000;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// For the start-up benchmark (CLINIC_EXIT_AT_LOGIN set): the program ends as
// soon as the login window has been shown, so the time to it can be taken from outside.
class ExitAtLogin : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("TfmLogin"))
            QTimer::singleShot(0, watched, [watched] { static_cast<QDialog *>(watched)->reject(); });
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    Startup::pinLocalTimeZone();
    Startup::keepFreedMemory();
    AppLook::prepareLocale();
    QApplication app(argc, argv);
    Startup::nameApplication();
    // The login decides whether the program goes on; the main window ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new ClinicStyle);
    AppLook::install(app);
    AppLinks::installOnce();
    QApplication::setWindowIcon(AppIcon::icon());
    ExitAtLogin exitAtLogin;
    if (qEnvironmentVariableIsSet("CLINIC_EXIT_AT_LOGIN"))
        app.installEventFilter(&exitAtLogin);

    // Held while the program runs: the updater replaces no file while any such
    // lock is held (src/updater/ClinicLock.cpp looks in the same folder).
#ifdef Q_OS_WIN
    const QString lockFolder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
#else
    const QString lockFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
    QLockFile runningLock(lockFolder + QStringLiteral("/rozozirazo-")
                          + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".lock"));
    runningLock.tryLock(0);

    QtPrompter prompter;
    Clock clock;
    const QStringList args = QApplication::arguments();
    const ProgramFolder folder = ProgramFolder::resolve(args, QApplication::applicationDirPath());
    Startup::prepareFolder(folder, ProgramFolder::shippedReportDir(QApplication::applicationDirPath()));

    // 1. The connection.
    Database db;
    AppContext ctx{db, folder, LoginContext{}, clock, prompter};
    QString error;
    bool created = false;
    if (!Startup::openDatabase(db, Startup::databaseOptions(folder), ctx.initialPassword(), &error, &created)) {
        qWarning("%s", qPrintable(error));
        prompter.ShowMessage(QStringLiteral("发生错误!请联系管理员!"));
        return 1;
    }
    // Bills or advance movements of patients deleted under them (stored before saves and
    // deletes took the patient first) count in no query by patient: say so until they are put right.
    runGuarded(prompter, [&] {
        const QString orphans = DeleteGuard::orphans(db);
        if (!orphans.isEmpty())
            prompter.MsgWarn(orphans + QStringLiteral("。按患者的查询和统计不包括这些记录,请管理员核对后补回患者或删除这些记录。"));
    });
    if (args.contains(QStringLiteral("--demo")) && created) {
        runGuarded(prompter, [&] {
            DemoClinic::Options demo;
            demo.today = clock.today();
            DemoClinic::generate(db, demo);
        });
    }

    // The patient search index is read while the user logs in, so the patient
    // windows of a big clinic neither wait for it nor search without it.
    db.service<PatientSearchIndex>().buildInBackground();

    // 2. The main window, with the login inside its creation.
    TfmMain *mainWindow = TfmMain::createWithLogin(ctx);
    if (!mainWindow)
        return 0;

    // 3. The program's date and time formats.
    DateFormats::install();

    QObject::connect(mainWindow, &TfmMain::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    mainWindow->showMaximized();
    const int rc = app.exec();
    delete mainWindow;
    return rc;
}
