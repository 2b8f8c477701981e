#include "updater/InsideFolder.h"

#include <QDir>
#include <QFileInfo>

namespace InsideFolder {

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kCase = Qt::CaseSensitive;
#endif

bool below(const QString &path, const QString &folder)
{
    return path.size() > folder.size() + 1 && path.startsWith(folder + QLatin1Char('/'), kCase);
}

} // namespace

bool isLink(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isSymLink() || fi.isJunction();
}

bool resolvesInside(const QString &folder, const QString &path)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    // Spelled below the folder first: the parts still to be made are taken as
    // they are written.
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!below(p, QDir::cleanPath(QFileInfo(folder).absoluteFilePath())) && !below(p, root))
        return false;
    for (bool itself = true;; itself = false) {
        const QFileInfo fi(p);
        // exists() follows links: a dangling one counts as there, and leads nowhere.
        if (fi.exists() || fi.isSymLink() || fi.isJunction()) {
            const QString real = fi.canonicalFilePath();
            // The path's own parts still to be made go below this one.
            return !real.isEmpty() && (below(real, root) || (!itself && real.compare(root, kCase) == 0));
        }
        const QString parent = fi.path();
        if (parent == p)
            return false;
        p = parent;
    }
}

} // namespace InsideFolder
