#pragma once

#include "updater/UpdateSettings.h"

#include <QString>
#include <functional>

class CancelFlag;
class UpdateUi;

// The steps of "准备升级": refuse while the clinic runs, fetch the server's
// version, compare it with the installed one, back up the program folder, fetch
// the signed file list and the server's version file, start the installer.
// Nothing in the program folder changes before the backup has succeeded, and the
// installed Ver.txt is left to the installer, which replaces it last. The list
// and the server's Ver.txt are written together once both have come in, so a
// failed, slow or cancelled download leaves the program folder as it was.
class UpdatePreparation {
public:
    enum class Outcome {
        ClinicRunning,    // refused; may be tried again
        Failed,           // a message said why
        NoLocalVersion,   // no Ver.txt: nothing to compare with
        UpToDate,
        NoInstaller,      // files backed up and fetched, but no installer here
        InstallerStarted, // the updater's work is done
        Cancelled,        // stopped by the user during a download; nothing said
        PackageInstall,   // a newer version exists, but a package owns the files: told, nothing done
    };

    // Starts the installer detached in the program folder; false when it could not.
    using Launcher = std::function<bool(const QString &program, const QString &workingFolder)>;

    UpdatePreparation(UpdateSettings settings, Launcher launcher);

    // cancel, when given, stops a download under way (the window's close).
    Outcome run(UpdateUi &ui, const CancelFlag *cancel = nullptr);

    // The version text the window shows: the installed one, then the server's.
    QString currentVersion() const { return m_currentVersion; }

    static const QString kUnknownVersion; // "未知版本!"
    static const QString kMessageTitle;   // " 澄穗软件 提示"
    static Launcher detachedLauncher();

private:
    // Replaces a file of the program folder; refuses one that leads outside.
    bool writeInside(const QString &name, const QByteArray &data, QString *error) const;

    UpdateSettings m_settings;
    Launcher m_launcher;
    QString m_currentVersion;
};
