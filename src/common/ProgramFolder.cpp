/*
 * Settles which folder the program works in and builds the paths inside it. resolve() tries its
 * sources in order and the first that applies wins. The constructor makes the chosen path
 * absolute, so a later change of the working directory does not move it.
 */
#include "common/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

ProgramFolder::ProgramFolder(const QString &path) : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath())) {}

ProgramFolder ProgramFolder::resolve(const QStringList &arguments, const QString &executableDir)
{
    const int i = arguments.indexOf(QStringLiteral("--home"));
    // A --home at the very end has no value and falls through to the next source.
    if (i >= 0 && i + 1 < arguments.size())
        return ProgramFolder(arguments.at(i + 1));
    const QString env = qEnvironmentVariable("CLINIC_HOME");
    if (!env.isEmpty())
        return ProgramFolder(env);
    if (QFileInfo(QDir(executableDir).filePath(QStringLiteral("basedata"))).isDir())
        return ProgramFolder(executableDir);
    // Named here rather than taken from the application's name, which is the
    // name the desktop shows and must not move the clinic's data when it changes.
    return ProgramFolder(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                             .filePath(QStringLiteral("clinic")));
}

QString ProgramFolder::shippedReportDir(const QString &executableDir)
{
    const QDir exe(executableDir);
    const QString beside = exe.filePath(QStringLiteral("report"));
    if (QFileInfo(beside).isDir())
        return beside;
    const QString packaged = QDir::cleanPath(exe.filePath(QStringLiteral("../../share/clinic/report")));
    // With neither folder present the path beside the executable is returned, so the result may
    // name a folder that does not exist.
    return QFileInfo(packaged).isDir() ? packaged : beside;
}

QString ProgramFolder::file(const QString &name) const
{
    return QDir(m_path).filePath(name);
}
