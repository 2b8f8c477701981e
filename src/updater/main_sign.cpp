/*
 * Makes release keys and signed releases from the command line, and checks a list. main picks a
 * command by its name and exact argument count; each returns the exit code: 0 for success, 1 for a
 * failure told on stderr, 2 for a wrong call. Keys lie on disk as hex text. List layout and path
 * rules come from UpdateList, so publishing here and reading elsewhere follow the same code.
 */
#include "updater/UpdateList.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

// update_sign: the release manager's tool for the online update.
//   update_sign keygen KEYFILE                         new key pair; prints the public key
//   update_sign pubkey KEYFILE                         prints the public key
//   update_sign publish KEYFILE RELEASE VERSION OUT    writes OUT/dn/{Ver.txt,Update.txt,files/...}
//   update_sign verify PUBLICKEY UPDATE_TXT            checks a list against a public key

namespace {

int usage()
{
    std::fputs("usage:\n"
               "  update_sign keygen KEYFILE\n"
               "  update_sign pubkey KEYFILE\n"
               "  update_sign publish KEYFILE RELEASE_FOLDER VERSION OUT_FOLDER\n"
               "  update_sign verify PUBLIC_KEY_HEX UPDATE_TXT\n",
               stderr);
    return 2;
}

int fail(const QString &text)
{
    std::fprintf(stderr, "update_sign: %s\n", qPrintable(text));
    return 1;
}

QByteArray readSecretKey(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // fromHex skips characters that are not hex, so the length test is what catches a damaged or
    // foreign file; the callers see each failure as an empty key.
    const QByteArray key = QByteArray::fromHex(f.readAll().trimmed());
    return key.size() == UpdateList::kSecretKeyBytes ? key : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data, QFileDevice::Permissions perms = {})
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Done before the data is written, and the file gets its final name only in commit().
    if (perms)
        f.setPermissions(perms);
    return f.write(data) == data.size() && f.commit();
}

int keygen(const QString &keyFile)
{
    // Installers are built with the matching public key, so losing the old secret would leave them
    // refusing lists signed with a new one.
    if (QFileInfo::exists(keyFile))
        return fail(QStringLiteral("%1 exists; a release key is never overwritten").arg(keyFile));
    const auto [pk, sk] = UpdateList::makeKeyPair();
    if (!writeFile(keyFile, sk.toHex() + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("cannot write %1").arg(keyFile));
    // Only the public key goes to stdout and the advice to stderr, so a script can capture the key
    // alone.
    std::printf("%s\n", pk.toHex().constData());
    std::fprintf(stderr, "Keep %s secret and out of the repository. Build the installer with\n"
                         "  cmake -DUPDATE_PUBLIC_KEY=%s ...\n",
                 qPrintable(keyFile), pk.toHex().constData());
    return 0;
}

int publish(const QString &keyFile, const QString &releaseDir, const QString &version, const QString &outDir)
{
    const QByteArray sk = readSecretKey(keyFile);
    if (sk.isEmpty())
        return fail(QStringLiteral("no usable secret key in %1").arg(keyFile));
    bool ok = false;
    version.toDouble(&ok);
    if (!ok)
        return fail(QStringLiteral("the version must be a number such as 3.1"));
    const QDir release(releaseDir);
    if (!release.exists())
        return fail(QStringLiteral("no folder %1").arg(releaseDir));

    UpdateList list;
    list.version = version;
    const QString files = outDir + QStringLiteral("/dn/files");
    // Hidden files are released too; folders appear only through the files in them, so an empty
    // one is left out.
    QDirIterator it(release.absolutePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << release.relativeFilePath(it.next());
    // The iterator promises no order; sorted paths give the same list for the same release.
    paths.sort();
    for (const QString &path : std::as_const(paths)) {
        if (!UpdateList::validPath(path))
            return fail(QStringLiteral("%1 cannot be listed (Ver.txt and Update.txt are made here; "
                                       "names may not hold '\\\\' or ':')").arg(path));
        QFile f(release.filePath(path));
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(path));
        // Size, hash and published copy all come from this one read, so they agree even if the
        // file changes meanwhile.
        const QByteArray data = f.readAll();
        UpdateList::Entry e;
        e.path = path;
        e.size = data.size();
        e.sha256 = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
        list.files.append(e);
        const QString target = files + QLatin1Char('/') + path;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !writeFile(target, data))
            return fail(QStringLiteral("cannot write %1").arg(target));
    }
    // parse() refuses a list without files; with at least one file, the loop's mkpath has also
    // made the dn folder.
    if (list.files.isEmpty())
        return fail(QStringLiteral("%1 holds no files").arg(releaseDir));
    const QString dn = outDir + QStringLiteral("/dn");
    // Ver.txt comes last because the updater looks at it first: the new version shows once files
    // and list are in place.
    if (!writeFile(dn + QStringLiteral("/Update.txt"), list.sign(sk))
        || !writeFile(dn + QStringLiteral("/Ver.txt"), "[SoftAtt]\r\nVer=" + version.toUtf8() + "\r\n"))
        return fail(QStringLiteral("cannot write into %1").arg(dn));
    std::printf("%lld files, version %s, in %s\n", qlonglong(list.files.size()), qPrintable(version), qPrintable(dn));
    return 0;
}

int verify(const QString &publicHex, const QString &listFile)
{
    QFile f(listFile);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(listFile));
    // parse() sets this before its first check, so it needs no start value.
    UpdateList::Problem problem;
    QString detail;
    // A public key of the wrong length is reported as a bad signature.
    const auto list = UpdateList::parse(f.readAll(), QByteArray::fromHex(publicHex.toLatin1()), &problem, &detail);
    if (!list)
        return fail((problem == UpdateList::Problem::Signature ? QStringLiteral("bad signature: ")
                                                                : QStringLiteral("bad list: ")) + detail);
    std::printf("good: version %s, %lld files\n", qPrintable(list->version), qlonglong(list->files.size()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    // A surplus argument ends in usage(), so a path with blanks must be quoted.
    if (a.size() == 2 && a[0] == QLatin1String("keygen"))
        return keygen(a[1]);
    if (a.size() == 2 && a[0] == QLatin1String("pubkey")) {
        const QByteArray sk = readSecretKey(a[1]);
        if (sk.isEmpty())
            return fail(QStringLiteral("no usable secret key in %1").arg(a[1]));
        std::printf("%s\n", UpdateList::publicKeyOf(sk).toHex().constData());
        return 0;
    }
    if (a.size() == 5 && a[0] == QLatin1String("publish"))
        return publish(a[1], a[2], a[3], a[4]);
    if (a.size() == 3 && a[0] == QLatin1String("verify"))
        return verify(a[1], a[2]);
    return usage();
}
