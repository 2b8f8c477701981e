/*
 * Hashes passwords with libsodium and checks them against the stored text; both functions first
 * pass through one shared library initialisation and answer a failure with an empty string or
 * false.
 */
#include "common/PasswordHash.h"

#include <sodium.h>

namespace {
bool ready()
{
    // sodium_init() gives 1 when the library is already initialised, so only a negative result is
    // a failure.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

namespace PasswordHash {

QString hash(const QString &password)
{
    if (!ready())
        return {};
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits: a login stays well under a second on a clinic PC.
    if (crypto_pwhash_str(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verify(const QString &stored, const QString &password)
{
    if (!ready() || stored.isEmpty())
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(), pw.size()) == 0;
}

} // namespace PasswordHash
