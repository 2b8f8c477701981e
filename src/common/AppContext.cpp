/*
 * Reads and writes settings through IniFile at each call, with no cached copy, so a changed value
 * counts from the next call on.
 */
#include "common/AppContext.h"
#include "common/IniFile.h"

QString AppContext::setting(const QString &section, const QString &key, const QString &def) const
{
    return IniFile::read(folder.dentraFile(), section, key, def);
}

bool AppContext::setSetting(const QString &section, const QString &key, const QString &value) const
{
    return IniFile::write(folder.dentraFile(), section, key, value);
}

QString AppContext::initialPassword() const
{
    return setting(QStringLiteral("login"), QStringLiteral("initpass"), QStringLiteral("580917"));
}

int AppContext::minPasswordLength() const
{
    constexpr int kDefault = 6;
    bool ok = false;
    // A missing, non-numeric or out-of-range setting falls back to the default: "8" gives 8, but
    // "0", "65" and "abc" give 6.
    const int n = setting(QStringLiteral("login"), QStringLiteral("minpasslen")).trimmed().toInt(&ok);
    // The password boxes take 64 characters at most.
    return ok && n >= 1 && n <= 64 ? n : kDefault;
}

QString AppContext::versionText() const
{
    return QStringLiteral("版本:") + IniFile::read(folder.versionFile(), QStringLiteral("SoftAtt"), QStringLiteral("Ver"));
}
