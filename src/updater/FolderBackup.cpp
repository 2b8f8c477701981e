/*
 * Backs up the program folder by copying it into a staging folder beside the final one and then
 * swapping the two by rename. The old backup stays untouched until the copy is complete, and is
 * set aside until the new one has its name. Failures return false with a message in error.
 */
#include "updater/FolderBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FolderBackup {

namespace {

// skip: a folder not to descend into (the backup folder when it lies inside).
bool copyTree(const QString &from, const QString &to, const QString &skip, QString *error)
{
    if (!QDir().mkpath(to)) {
        *error = QStringLiteral("无法创建文件夹 ") + QDir::toNativeSeparators(to);
        return false;
    }
    // Hidden and System entries must be asked for, or the listing would leave them out.
    const QFileInfoList entries = QDir(from).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &e : entries) {
        const QString target = to + QLatin1Char('/') + e.fileName();
        if (e.isDir()) {
            // A linked folder may point anywhere, even back up the tree.
            if (e.isSymLink() || e.canonicalFilePath() == skip)
                continue;
            if (!copyTree(e.filePath(), target, skip, error))
                return false;
            continue;
        }
        // QFile::copy refuses to overwrite, so the target tree must start empty; the size
        // comparison catches a short copy, not differing content.
        if (!QFile::copy(e.filePath(), target) || QFileInfo(target).size() != e.size()) {
            *error = QStringLiteral("无法复制文件 ") + QDir::toNativeSeparators(e.filePath());
            return false;
        }
    }
    return true;
}

} // namespace

bool copyProgramFolder(const QString &programFolder, const QString &backupFolder, QString *error)
{
    const QFileInfo program(programFolder);
    const QString name = program.fileName();
    const QString root = QDir::cleanPath(backupFolder);
    // For example, /opt/app backed up to /bak gives /bak/app, /bak/app.copying and
    // /bak/app.previous.
    const QString target = root + QLatin1Char('/') + name;
    const QString staging = target + QStringLiteral(".copying");
    const QString previous = target + QStringLiteral(".previous");

    QDir(staging).removeRecursively();
    if (QFileInfo::exists(staging)) {
        *error = QStringLiteral("无法清理文件夹 ") + QDir::toNativeSeparators(staging);
        return false;
    }
    if (!copyTree(program.absoluteFilePath(), staging, QFileInfo(root).canonicalFilePath(), error)) {
        QDir(staging).removeRecursively();
        return false;
    }

    // Clears the name for the rename below, which fails if a folder already has it.
    QDir(previous).removeRecursively();
    const bool hadBackup = QFileInfo::exists(target);
    if (hadBackup && !QDir().rename(target, previous)) {
        *error = QStringLiteral("无法替换旧的备份 ") + QDir::toNativeSeparators(target);
        QDir(staging).removeRecursively();
        return false;
    }
    if (!QDir().rename(staging, target)) {
        *error = QStringLiteral("无法完成备份 ") + QDir::toNativeSeparators(target);
        // Puts the old backup under its usual name again.
        if (hadBackup)
            QDir().rename(previous, target);
        QDir(staging).removeRecursively();
        return false;
    }
    // The result is ignored because the new backup is already in place; the next run tries the
    // removal again.
    QDir(previous).removeRecursively();
    return true;
}

} // namespace FolderBackup
