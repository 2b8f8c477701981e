/*
 * Carries out the preparing half of an update, up to starting the installer. run is one straight
 * line of checks that returns at the first one settling the outcome; replies stay in memory until
 * the backup is done. The two programs share no memory: what the installer needs is left in the
 * program folder as files. The version text is the only member that changes, and it follows what
 * was last read.
 */
#include "updater/UpdatePreparation.h"
#include "updater/ClinicLock.h"
#include "updater/FolderBackup.h"
#include "updater/HttpClient.h"
#include "updater/InsideFolder.h"
#include "updater/UpdateUi.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

// Also stands in for a Ver.txt without a readable version; it is no number, so run() then stops
// with a message.
const QString UpdatePreparation::kUnknownVersion = QStringLiteral("未知版本!");
const QString UpdatePreparation::kMessageTitle = QStringLiteral(" 澄穗软件 提示");

UpdatePreparation::UpdatePreparation(UpdateSettings settings, Launcher launcher)
    : m_settings(std::move(settings)), m_launcher(std::move(launcher))
{
    // Read through m_settings, because the parameter has been moved from.
    m_currentVersion = readVersionFile(m_settings.file(UpdateFiles::kVersion)).value_or(kUnknownVersion);
}

UpdatePreparation::Launcher UpdatePreparation::detachedLauncher()
{
    return [](const QString &program, const QString &folder) {
        // Detached, so the installer lives on after this process ends; it needs no arguments since
        // it works in the folder it lies in.
        return QProcess::startDetached(program, {}, folder);
    };
}

bool UpdatePreparation::writeInside(const QString &name, const QByteArray &data, QString *error) const
{
    const QString path = m_settings.file(name);
    // A link there may point anywhere: nothing is written outside the program folder.
    if (!InsideFolder::resolvesInside(m_settings.programFolder, path)) {
        *error = QStringLiteral("%1 指向程序文件夹之外,不能写入。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // QSaveFile writes to a temporary file and renames it in commit(), so after a failed write the
    // earlier file is still whole.
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit())
        return true;
    *error = QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") + out.errorString();
    return false;
}

UpdatePreparation::Outcome UpdatePreparation::run(UpdateUi &ui, const CancelFlag *cancel)
{
    if (ClinicLock::clinicRunning(m_settings.clinicLockFolder)) {
        ui.message(QStringLiteral("请先关闭牙科软件,再点击该按钮"));
        return Outcome::ClinicRunning;
    }

    const HttpClient http(m_settings.deadlineMs, cancel);
    ui.status(QStringLiteral("正在获取版本号..."));
    const HttpClient::Result reply = http.get(m_settings.url(UpdateFiles::kVersion), UpdateFiles::kVersionMaxBytes);
    // Tested before ok, so that the user's own stop is not shown as an error.
    if (reply.cancelled)
        return Outcome::Cancelled;
    if (!reply.ok) {
        ui.error(QStringLiteral("获取版本号失败!\n") + reply.error);
        return Outcome::Failed;
    }
    // Trimmed for reading only: reply.body is stored unchanged further down.
    const std::optional<QString> serverVersion = readVersion(reply.body.trimmed());
    if (!serverVersion) {
        ui.error(QStringLiteral("服务器上的版本信息无法识别!"));
        return Outcome::Failed;
    }
    m_currentVersion = *serverVersion;

    ui.status(QStringLiteral("进行版本比较..."));
    const QString localFile = m_settings.file(UpdateFiles::kVersion);
    if (!QFileInfo::exists(localFile))
        return Outcome::NoLocalVersion;
    // A file that exists but holds no version gets the placeholder, which versionNumber refuses;
    // only a missing file ends silently above.
    const QString localVersion = readVersionFile(localFile).value_or(kUnknownVersion);
    const std::optional<double> local = versionNumber(localVersion);
    if (!local) {
        ui.error(QStringLiteral("当前版本号无法识别: ") + localVersion);
        return Outcome::Failed;
    }
    const std::optional<double> server = versionNumber(*serverVersion);
    if (!server) {
        ui.error(QStringLiteral("服务器上的版本号无法识别: ") + *serverVersion);
        return Outcome::Failed;
    }
    // Both texts are numbers here, so "3.1" and "3.10" are the same version and the second does
    // not count as newer.
    if (*local == *server) {
        ui.information(QStringLiteral("已经是最新版本了!!!"), kMessageTitle);
        return Outcome::UpToDate;
    }

    // Placed after the comparison, so such an install still hears that it is up to date, and
    // before the backup, which it does not need.
    if (m_settings.packageInstall()) {
        ui.information(QStringLiteral("服务器上有新版本 %1(本机 %2)。\n本机的程序是用安装包安装的,在线升级不替换它的文件。\n"
                                      "请从 %3 获取新版本的安装包并安装。")
                           .arg(*serverVersion, localVersion, m_settings.server.toDisplayString()),
                       kMessageTitle);
        return Outcome::PackageInstall;
    }

    // A lower server version updates as well: the vendor may withdraw a release.
    ui.status(QStringLiteral("进行备份数据..."));
    if (!QDir().mkpath(m_settings.backupFolder)) {
        ui.message(QStringLiteral("备份文件夹创建失败!请自行创建文件夹(")
                   + QDir::toNativeSeparators(m_settings.backupFolder) + QLatin1Char(')'));
        return Outcome::Failed;
    }
    QString copyError;
    if (!FolderBackup::copyProgramFolder(m_settings.programFolder, m_settings.backupFolder, &copyError)) {
        ui.error(QStringLiteral("备份程序文件夹失败,升级已停止。\n") + copyError);
        return Outcome::Failed;
    }

    ui.status(QStringLiteral("分析需要下载的文件..."));
    // The list is stored without being read; its signature is checked by the installer.
    const HttpClient::Result list = http.get(m_settings.url(UpdateFiles::kList), UpdateFiles::kListMaxBytes);
    if (list.cancelled)
        return Outcome::Cancelled;
    if (!list.ok) {
        ui.error(QStringLiteral("下载升级清单失败!\n") + list.error);
        return Outcome::Failed;
    }
    // The server's version file (as it came, the one compared above) waits
    // beside the installed one; the installer puts it in place only after every
    // file is installed.
    QString writeError;
    // The || stops at the first failure, so writeError names the file that failed and no pending
    // version is written without its list.
    if (!writeInside(UpdateFiles::kList, list.body, &writeError)
        || !writeInside(UpdateFiles::kPendingVersion, reply.body, &writeError)) {
        ui.error(QStringLiteral("保存升级清单失败!\n") + writeError);
        return Outcome::Failed;
    }

    ui.status(QStringLiteral("启动下载..."));
    const QString installer = m_settings.file(UpdateFiles::installerName());
    if (!QFileInfo(installer).isFile()) {
        ui.information(QStringLiteral("暂时没有升级文件！"), kMessageTitle);
        return Outcome::NoInstaller;
    }
    if (!m_launcher(installer, m_settings.programFolder)) {
        ui.error(QStringLiteral("升级程序启动失败: ") + QDir::toNativeSeparators(installer));
        return Outcome::Failed;
    }
    return Outcome::InstallerStarted;
}
