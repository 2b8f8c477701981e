/*
 * Builds the updater's settings and reads version texts. Loading starts from the defaults and
 * replaces only what the ini file gives a usable value for, so a missing or half-filled file still
 * yields complete settings. Paths and addresses are worked out afresh on each call from the
 * program folder and the server, so these two must be set first.
 */
#include "updater/UpdateSettings.h"
#include "updater/ClinicLock.h"
#include "updater/IniText.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

QString UpdateFiles::installerName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Update.exe");
#else
    return QStringLiteral("Update");
#endif
}

QUrl UpdateSettings::defaultServer()
{
    // A name of our own under the reserved .example domain: it never resolves to
    // a stranger's server. A release sets the real address in zr_OnLineUpdate.ini.
    return QUrl(QStringLiteral("https://update.rozozirazo.example"));
}

QString UpdateSettings::defaultBackupFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("d:/vudaze/bak");
#else
    return QDir::homePath() + QStringLiteral("/vudaze/bak");
#endif
}

UpdateSettings UpdateSettings::load(const QString &programFolder)
{
    UpdateSettings s;
    // Set before anything else, since s.file() below builds on it; cleanPath drops a trailing
    // slash.
    s.programFolder = QDir::cleanPath(QDir::fromNativeSeparators(programFolder));
    const QString ini = s.file(UpdateFiles::kSettings);
    const QString section = QStringLiteral("Update");
    s.server = defaultServer();
    if (auto v = IniText::fileValue(ini, section, QStringLiteral("Server")); v && !v->isEmpty())
        s.server = QUrl(*v);
    s.backupFolder = defaultBackupFolder();
    // Replaced by hand, as fromNativeSeparators leaves '\' alone outside Windows.
    if (auto v = IniText::fileValue(ini, section, QStringLiteral("BackupFolder")); v && !v->isEmpty())
        s.backupFolder = QDir::cleanPath(QString(*v).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (auto v = IniText::fileValue(ini, section, QStringLiteral("DeadlineSeconds"))) {
        bool ok = false;
        const int seconds = v->toInt(&ok);
        // Bounded before multiplying: 3600 gives 3600000, well within an int; "0", "4000" or "abc"
        // keeps the default.
        if (ok && seconds > 0 && seconds <= 3600)
            s.deadlineMs = seconds * 1000;
    }
    s.clinicLockFolder = ClinicLock::defaultFolder();
    return s;
}

bool UpdateSettings::packageInstall() const
{
    return QFileInfo::exists(file(UpdateFiles::kPackageMarker));
}

QUrl UpdateSettings::url(const QString &pathUnderDn) const
{
    QUrl u = server;
    // A server path "/base" and "files/a.dll" give "/base/dn/files/a.dll"; an empty path gives
    // "/dn/files/a.dll".
    QString base = u.path();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Each segment of a listed path is a plain name; setPath with DecodedMode
    // percent-encodes blanks and other characters as the URL needs them.
    u.setPath(base + QStringLiteral("dn/") + pathUnderDn, QUrl::DecodedMode);
    u.setQuery(QString());
    u.setFragment(QString());
    return u;
}

QString UpdateSettings::file(const QString &name) const
{
    return programFolder + QLatin1Char('/') + name;
}

std::optional<double> versionNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // "1,5" must never read as fifteen: group separators are refused.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    QLocale sys = QLocale::system();
    sys.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // The C locale comes first so that "3.1" reads alike on every machine; the system's locale is
    // a second try, for "3,1" where the comma is the decimal sign.
    double v = c.toDouble(t, &ok);
    if (!ok)
        v = sys.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QString> readVersion(const QByteArray &text)
{
    return IniText::value(text, QStringLiteral("SoftAtt"), QStringLiteral("Ver"));
}

std::optional<QString> readVersionFile(const QString &path)
{
    return IniText::fileValue(path, QStringLiteral("SoftAtt"), QStringLiteral("Ver"));
}
