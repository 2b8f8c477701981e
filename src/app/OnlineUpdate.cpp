#include "app/OnlineUpdate.h"
#include "common/AppContext.h"
#include "prompt/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace OnlineUpdate {

QString updaterPath()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("zr_OnLineUpdate.exe");
#else
    const QString name = QStringLiteral("zr_OnLineUpdate");
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

void start(AppContext &ctx, QWidget *)
{
    const QString program = updaterPath();
    // The path goes as an argument, never through a shell; the updater itself
    // works on the folder it lies in.
    if (!QFileInfo(program).isFile()
        || !QProcess::startDetached(program, {QDir::toNativeSeparators(program)}, QFileInfo(program).absolutePath()))
        ctx.prompter.ShowMessage(QStringLiteral("无法启动升级程序 ") + QDir::toNativeSeparators(program));
}

} // namespace OnlineUpdate
