#pragma once

#include "updater/UpdateSettings.h"

#include <QByteArray>
#include <QString>

class CancelFlag;
class UpdateUi;
struct UpdateList;

// The installer's work: check the signed list (Update.txt) against the trusted
// key, fetch every listed file into a staging folder and check its size and
// SHA-256, then put all of them in place together with the server's Ver.txt.
// Any failure before the last step replaces nothing; a failure while files are
// being put in place moves the old ones back. Old files are kept until every new
// one is in place. Nothing outside the program folder is written or deleted:
// a staging folder that is a link, and a file whose place leads out of the
// folder through a link, are refused before anything is fetched.
class UpdateInstaller {
public:
    UpdateInstaller(UpdateSettings settings, QByteArray publicKey);

    struct Result {
        bool ok = false;
        bool cancelled = false; // stopped by the user; nothing replaced, nothing shown
        QString message; // what the user reads at the end
    };
    // cancel, when given, stops the downloads (the window's close); once files
    // are being put in place the work is no longer stopped.
    Result run(UpdateUi &ui, const CancelFlag *cancel = nullptr);

    // The built-in key as given at build time (64 hex digits); empty when unusable.
    static QByteArray keyFromHex(const QByteArray &hex);

    static const QString kStaging; // ".update-staging"
    static const QString kOldSuffix; // ".update-old"

private:
    // The first of the names the installer writes (staging folder, Ver.txt, the
    // listed files) whose place leads out of the program folder; empty when none.
    QString pathLeavingFolder(const UpdateList &list) const;

    UpdateSettings m_settings;
    QByteArray m_publicKey;
};
