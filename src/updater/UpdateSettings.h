#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Names of the files the updater and the installer share in the program folder.
namespace UpdateFiles {
inline const QString kVersion = QStringLiteral("Ver.txt");          // the installed version
inline const QString kPendingVersion = QStringLiteral("Ver.txt.new"); // the server's, until installed
inline const QString kList = QStringLiteral("Update.txt");          // the signed list of files
inline const QString kSettings = QStringLiteral("zr_OnLineUpdate.ini");
// Lies beside the programs when a system package installed them: the package owns
// every file there, so the updater tells of a new version and replaces nothing.
inline const QString kPackageMarker = QStringLiteral("package-install.txt");
QString installerName();                                            // "Update.exe" on Windows
// The most a server may send for the version file and for the list; a listed
// file may bring exactly its listed size.
constexpr qint64 kVersionMaxBytes = 64 * 1024;
constexpr qint64 kListMaxBytes = 1024 * 1024;
} // namespace UpdateFiles

// Where the updater looks and what it may wait for. Read from zr_OnLineUpdate.ini
// in the program folder, section [Update]:
//   Server=https://update.rozozirazo.example   base address; files lie under /dn/
//   BackupFolder=d:\vudaze\bak                 where the program folder is copied
//   DeadlineSeconds=300                        longest one request may take, from
//                                              sending it to its last byte (1 to 3600)
struct UpdateSettings {
    QString programFolder;   // absolute, '/' separators, no trailing slash
    QUrl server;
    QString backupFolder;
    int deadlineMs = 300000;
    QString clinicLockFolder; // where a running clinic keeps its lock

    static QUrl defaultServer();
    static QString defaultBackupFolder();
    static UpdateSettings load(const QString &programFolder);

    // The address of a file under the server's /dn/ folder ("Ver.txt", "files/a b.dll").
    QUrl url(const QString &pathUnderDn) const;
    QString file(const QString &name) const;
    bool packageInstall() const;
};

// A version text as a number, so that 2.5 and 2.50 compare equal. Accepts the
// point, and the decimal separator of the system's locale.
std::optional<double> versionNumber(const QString &text);

// "Ver" of section "SoftAtt" in a version file (Ver.txt and its server copy).
std::optional<QString> readVersion(const QByteArray &text);
std::optional<QString> readVersionFile(const QString &path);
