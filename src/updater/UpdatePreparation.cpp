#include "updater/UpdatePreparation.h"
#include "updater/ClinicLock.h"
#include "updater/FolderBackup.h"
#include "updater/HttpClient.h"
#include "updater/UpdateUi.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

const QString UpdatePreparation::kUnknownVersion = QStringLiteral("未知版本!");
const QString UpdatePreparation::kMessageTitle = QStringLiteral(" 澄穗软件 提示");

UpdatePreparation::UpdatePreparation(UpdateSettings settings, Launcher launcher)
    : m_settings(std::move(settings)), m_launcher(std::move(launcher))
{
    m_currentVersion = readVersionFile(m_settings.file(UpdateFiles::kVersion)).value_or(kUnknownVersion);
}

UpdatePreparation::Launcher UpdatePreparation::detachedLauncher()
{
    return [](const QString &program, const QString &folder) {
        return QProcess::startDetached(program, {}, folder);
    };
}

UpdatePreparation::Outcome UpdatePreparation::run(UpdateUi &ui)
{
    if (ClinicLock::clinicRunning(m_settings.clinicLockFolder)) {
        ui.message(QStringLiteral("请先关闭牙科软件,再点击该按钮"));
        return Outcome::ClinicRunning;
    }

    const HttpClient http(m_settings.timeoutMs);
    ui.status(QStringLiteral("正在获取版本号..."));
    const HttpClient::Result reply = http.get(m_settings.url(UpdateFiles::kVersion));
    if (!reply.ok) {
        ui.error(QStringLiteral("获取版本号失败!\n") + reply.error);
        return Outcome::Failed;
    }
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
    if (*local == *server) {
        ui.information(QStringLiteral("已经是最新版本了!!!"), kMessageTitle);
        return Outcome::UpToDate;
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
    const HttpClient::Result list = http.download(m_settings.url(UpdateFiles::kList), m_settings.file(UpdateFiles::kList));
    if (!list.ok) {
        ui.error(QStringLiteral("下载升级清单失败!\n") + list.error);
        return Outcome::Failed;
    }
    // The server's version file waits beside the installed one; the installer
    // puts it in place only after every file is installed.
    const HttpClient::Result ver = http.download(m_settings.url(UpdateFiles::kVersion),
                                                 m_settings.file(UpdateFiles::kPendingVersion));
    if (!ver.ok) {
        ui.error(QStringLiteral("下载版本文件失败!\n") + ver.error);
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
