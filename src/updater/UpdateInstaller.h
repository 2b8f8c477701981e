#pragma once

#include "updater/UpdateSettings.h"

#include <QByteArray>
#include <QString>

class UpdateUi;

// The installer's work: check the signed list (Update.txt) against the trusted
// key, fetch every listed file into a staging folder and check its size and
// SHA-256, then put all of them in place together with the server's Ver.txt.
// Any failure before the last step replaces nothing; a failure while files are
// being put in place moves the old ones back. Old files are kept until every new
// one is in place.
class UpdateInstaller {
public:
    UpdateInstaller(UpdateSettings settings, QByteArray publicKey);

    struct Result {
        bool ok = false;
        QString message; // what the user reads at the end
    };
    Result run(UpdateUi &ui);

    // The built-in key as given at build time (64 hex digits); empty when unusable.
    static QByteArray keyFromHex(const QByteArray &hex);

    static const QString kStaging; // ".update-staging"
    static const QString kOldSuffix; // ".update-old"

private:
    UpdateSettings m_settings;
    QByteArray m_publicKey;
};
