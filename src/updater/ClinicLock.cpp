#include "updater/ClinicLock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace ClinicLock {

QString defaultFolder()
{
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
#else
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
}

bool clinicRunning(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("rozozirazo*.lock")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        QLockFile lock(dir.filePath(name));
        lock.setStaleLockTime(0); // a lock counts while its process lives, however old
        if (!lock.tryLock(0))
            return true;
        lock.unlock(); // it was stale: tryLock removed it and took it; give it back
    }
    return false;
}

} // namespace ClinicLock
