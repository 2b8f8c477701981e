#pragma once

#include <QString>
#include <QStringList>

// The folder the program works in: basedata/, report/, dentra.dll, config.ini
// and curVer.txt. Resolved once at start.
class ProgramFolder {
public:
    ProgramFolder() = default;
    explicit ProgramFolder(const QString &path);

    // --home DIR, else CLINIC_HOME, else the executable's folder when it holds
    // basedata/ (a portable install), else clinic/ in the user's data folder (~/.local/share/clinic).
    static ProgramFolder resolve(const QStringList &arguments, const QString &executableDir);
    // The report templates that came with the program: report/ beside the
    // executable (a build or a folder install), else share/clinic/report of the
    // prefix a package installed it under (/usr/lib/clinic -> /usr/share/clinic).
    static QString shippedReportDir(const QString &executableDir);

    const QString &path() const { return m_path; }
    QString file(const QString &name) const; // absolute path of a file in the folder

    QString databaseFile() const { return file(QStringLiteral("basedata/zrdata.db")); }
    QString reportDir() const { return file(QStringLiteral("report")); }
    QString reportFile(const QString &name) const { return file(QStringLiteral("report/") + name); }
    QString dentraFile() const { return file(QStringLiteral("dentra.dll")); }
    QString configFile() const { return file(QStringLiteral("config.ini")); }
    QString versionFile() const { return file(QStringLiteral("curVer.txt")); }

private:
    QString m_path;
};
