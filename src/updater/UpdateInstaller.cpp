/*
 * Installs a signed update in two stages. run() first checks the list, the pending version and the
 * paths, then downloads every file into the staging folder and compares its hash and size, with
 * the program's own files still untouched. After that putInPlace() carries out one Move after
 * another; at the first failure takeBack() undoes the finished ones in reverse. The old files are
 * deleted only after the last move has succeeded.
 */
#include "updater/UpdateInstaller.h"
#include "updater/ClinicLock.h"
#include "updater/HttpClient.h"
#include "updater/InsideFolder.h"
#include "updater/UpdateList.h"
#include "updater/UpdateUi.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

const QString UpdateInstaller::kStaging = QStringLiteral(".update-staging");
const QString UpdateInstaller::kOldSuffix = QStringLiteral(".update-old");

namespace {

const QString kNothingReplaced = QStringLiteral("未替换任何文件。");
const QString kLeadsOutside = QStringLiteral("%1 经由链接指向程序文件夹之外,为安全起见升级已停止。");

// When the file cannot be opened or read, the result is empty and size is not written; run()
// presets it to -1, which is no real length.
QByteArray sha256Of(const QString &path, qint64 *size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return {};
    *size = f.size();
    return h.result();
}

// One file to put in place: staged copy → target, the old target kept aside.
struct Move {
    QString staged;
    QString target;
    QString old;
    // Tells the undo steps whether there is an old file to bring back or only a new one to remove.
    bool hadOld = false;
    // Set only after both renames, so takeBack() skips a move that never finished.
    bool done = false;
    QStringList madeFolders; // created for this file, outermost first
};

// Goes from the innermost folder outwards, since rmdir() removes only empty folders: "a/b" before
// "a". A folder that has since gained other content stays.
void removeMadeFolders(Move &m)
{
    for (auto it = m.madeFolders.crbegin(); it != m.madeFolders.crend(); ++it)
        QDir().rmdir(*it);
    m.madeFolders.clear();
}

bool putInPlace(Move &m)
{
    const QString parent = QFileInfo(m.target).absolutePath();
    // Climbs to the nearest existing folder and notes the missing ones. It must run before
    // mkpath(), after which none would be missing and nothing could be undone.
    for (QString dir = parent; !QFileInfo::exists(dir); dir = QFileInfo(dir).path())
        m.madeFolders.prepend(dir);
    QDir().mkpath(parent);
    // QFile::rename() does not overwrite, so a leftover here would make setting the old file aside
    // fail.
    QFile::remove(m.old); // left by an earlier run
    m.hadOld = QFileInfo::exists(m.target);
    if (m.hadOld && !QFile::rename(m.target, m.old)) {
        removeMadeFolders(m);
        return false;
    }
    if (!QFile::rename(m.staged, m.target)) {
        // Restored on the spot: done is still false, so takeBack() would not do it.
        if (m.hadOld)
            QFile::rename(m.old, m.target);
        removeMadeFolders(m);
        return false;
    }
    m.done = true;
    return true;
}

void takeBack(Move &m)
{
    if (!m.done)
        return;
    // The new file has to go first, because rename() will not replace it with the old one.
    QFile::remove(m.target);
    if (m.hadOld)
        QFile::rename(m.old, m.target);
    removeMadeFolders(m);
    m.done = false;
}

} // namespace

// Returns the first name that resolves outside the program folder, or an empty string when none
// does. The staging folder and version file are added because run() writes them too.
QString UpdateInstaller::pathLeavingFolder(const UpdateList &list) const
{
    QStringList names{kStaging, UpdateFiles::kVersion};
    for (const UpdateList::Entry &e : list.files)
        names << e.path;
    for (const QString &name : names)
        if (!InsideFolder::resolvesInside(m_settings.programFolder, m_settings.file(name)))
            return name;
    return {};
}

UpdateInstaller::UpdateInstaller(UpdateSettings settings, QByteArray publicKey)
    : m_settings(std::move(settings)), m_publicKey(std::move(publicKey))
{
}

QByteArray UpdateInstaller::keyFromHex(const QByteArray &hex)
{
    // fromHex() skips characters that are not hex digits, so the key is turned back and compared:
    // "12 34" decodes like "1234" but does not match it, and is refused. The empty result is then
    // stopped by the size check in run().
    const QByteArray key = QByteArray::fromHex(hex.trimmed());
    return key.size() == UpdateList::kPublicKeyBytes && key.toHex() == hex.trimmed().toLower() ? key : QByteArray();
}

UpdateInstaller::Result UpdateInstaller::run(UpdateUi &ui, const CancelFlag *cancel)
{
    // Adds kNothingReplaced to every reason, so call it only before the first replacement or after
    // the moves have been taken back.
    auto failed = [&](const QString &why) {
        Result r;
        r.message = why + QLatin1Char('\n') + kNothingReplaced;
        ui.error(r.message);
        return r;
    };
    // The user closed the window: he knows, and nothing changed.
    auto cancelled = [&] {
        Result r;
        r.cancelled = true;
        r.message = QStringLiteral("升级已取消。\n") + kNothingReplaced;
        ui.status(r.message);
        return r;
    };

    if (m_settings.packageInstall())
        return failed(QStringLiteral("本机的程序是用安装包安装的,只能用新版本的安装包升级。"));
    if (ClinicLock::clinicRunning(m_settings.clinicLockFolder))
        return failed(QStringLiteral("请先关闭牙科软件,再运行升级程序。"));
    if (m_publicKey.size() != UpdateList::kPublicKeyBytes)
        return failed(QStringLiteral("升级程序没有配置验证公钥,无法安装升级。"));

    ui.status(QStringLiteral("正在检查升级清单..."));
    QFile listFile(m_settings.file(UpdateFiles::kList));
    if (!listFile.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("没有找到升级清单 Update.txt。"));
    UpdateList::Problem problem;
    QString detail;
    const std::optional<UpdateList> list = UpdateList::parse(listFile.readAll(), m_publicKey, &problem, &detail);
    listFile.close();
    if (!list) {
        if (problem == UpdateList::Problem::Signature)
            return failed(QStringLiteral("升级清单的签名无效,升级文件不可信。"));
        return failed(QStringLiteral("升级清单格式错误: ") + detail);
    }
    const std::optional<double> listed = versionNumber(list->version);
    const QString pendingVersionFile = m_settings.file(UpdateFiles::kPendingVersion);
    const std::optional<QString> pending = readVersionFile(pendingVersionFile);
    // The numbers are compared, not the texts. A missing file or a version that gives no number
    // also ends the update.
    const std::optional<double> pendingNumber = pending ? versionNumber(*pending) : std::nullopt;
    // Ver.txt comes unsigned from the server: it must name the signed version.
    if (!listed || !pendingNumber || *listed != *pendingNumber)
        return failed(QStringLiteral("版本文件与升级清单不符。"));

    // Emptying a linked staging folder would empty whatever it points to.
    const QString staging = m_settings.file(kStaging);
    // Checked apart from pathLeavingFolder(), which would accept a link to another place inside
    // the program folder; emptying that could delete program files.
    if (InsideFolder::isLink(staging))
        return failed(QStringLiteral("暂存文件夹 %1 是一个链接,为安全起见升级已停止。").arg(kStaging));
    if (const QString outside = pathLeavingFolder(*list); !outside.isEmpty())
        return failed(kLeadsOutside.arg(outside));
    QDir(staging).removeRecursively(); // links inside it go, never what they point to
    if (QFileInfo::exists(staging) || InsideFolder::isLink(staging))
        return failed(QStringLiteral("无法清理暂存文件夹 %1。").arg(kStaging));
    // Clears the staging folder on every return from here on, whether failed, cancelled or done.
    struct Cleanup {
        QString folder;
        ~Cleanup() { QDir(folder).removeRecursively(); }
    } cleanup{staging};

    const HttpClient http(m_settings.deadlineMs, cancel);
    std::vector<Move> moves;
    const qsizetype count = list->files.size();
    for (qsizetype i = 0; i < count; ++i) {
        const UpdateList::Entry &e = list->files.at(i);
        ui.status(QStringLiteral("正在下载 %1 (%2/%3)...").arg(e.path).arg(i + 1).arg(count));
        const QString staged = staging + QLatin1Char('/') + e.path;
        QDir().mkpath(QFileInfo(staged).absolutePath());
        // The signed size is also the download limit. For a size of 1000, byte 1001 stops the
        // transfer, while a shorter file is left to the check below.
        const HttpClient::Result got = http.download(m_settings.url(QStringLiteral("files/") + e.path), staged, e.size);
        if (got.cancelled)
            return cancelled();
        if (!got.ok)
            return failed(QStringLiteral("下载文件 %1 失败: %2").arg(e.path, got.error));
        qint64 size = -1;
        if (sha256Of(staged, &size) != e.sha256 || size != e.size)
            return failed(QStringLiteral("文件 %1 校验失败,与升级清单不符。").arg(e.path));
        moves.push_back(Move{staged, m_settings.file(e.path), m_settings.file(e.path) + kOldSuffix, false, false, {}});
    }
    // The version file goes last, so it names the new version only when all is in place.
    const QString stagedVersion = staging + QLatin1Char('/') + UpdateFiles::kVersion;
    // Copied, not moved, so the pending version file is still there for another attempt if
    // replacing fails.
    if (!QFile::copy(pendingVersionFile, stagedVersion))
        return failed(QStringLiteral("无法准备版本文件。"));
    moves.push_back(Move{stagedVersion, m_settings.file(UpdateFiles::kVersion),
                         m_settings.file(UpdateFiles::kVersion) + kOldSuffix, false, false, {}});

    // The last look at the flag: once replacing starts, it runs to its end or is rolled back.
    if (cancel && cancel->isCancelled())
        return cancelled();
    // The clinic may have been started while the files came in, and the folder
    // may have changed: both are looked at again just before replacing.
    if (ClinicLock::clinicRunning(m_settings.clinicLockFolder))
        return failed(QStringLiteral("请先关闭牙科软件,再运行升级程序。"));
    if (const QString outside = pathLeavingFolder(*list); !outside.isEmpty())
        return failed(kLeadsOutside.arg(outside));
    ui.status(QStringLiteral("正在替换文件..."));
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (!putInPlace(moves[i])) {
            // putInPlace() has already undone move i itself, so this starts one below: a failure
            // at i = 2 takes back 1, then 0, and at i = 0 nothing. Testing before the decrement
            // keeps the unsigned j from wrapping inside the loop.
            for (std::size_t j = i; j-- > 0;)
                takeBack(moves[j]);
            return failed(QStringLiteral("无法替换文件 %1,已恢复原来的文件。")
                              .arg(QDir::toNativeSeparators(moves[i].target)));
        }
    }
    // Every new file is in place: only now do the old ones go. A file still in
    // use (a running program on Windows) is left and cleared by the next update.
    for (const Move &m : moves)
        if (m.hadOld)
            QFile::remove(m.old);
    QFile::remove(pendingVersionFile);
    QDir(staging).removeRecursively(); // before the closing message, which may stay open long

    Result r;
    r.ok = true;
    r.message = QStringLiteral("升级完成,当前版本: ") + *pending;
    ui.information(r.message, QStringLiteral(" 澄穗软件 提示"));
    return r;
}
