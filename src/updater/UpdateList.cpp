/*
 * Turns the text of a signed release list into entries, and entries back into signed text. Reading
 * goes from the end: the signature line is split off and the bytes before it are verified, and
 * only then are the lines taken apart, so no unverified content reaches an entry. Writing builds
 * the same layout, so a change on one side needs the matching change on the other. The path rules
 * sit apart from both, so that a release can be checked before it is signed.
 */
#include "updater/UpdateList.h"

#include <QStringList>
#include <sodium.h>

namespace {

const QByteArray kHeader = "rozozirazo-update 1";
const QByteArray kSignature = "signature ";

void initSodium()
{
    // sodium_init returns 1 when the library is already set up, so both 0 and 1 count as ready;
    // the static makes the call happen once.
    static const bool ready = sodium_init() >= 0;
    Q_UNUSED(ready);
}

// QByteArray::fromHex skips characters that are not hex instead of failing, so length and digits
// are checked before it is used.
bool isLowerHex(const QByteArray &s, qsizetype length)
{
    if (s.size() != length)
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

bool UpdateList::validPath(const QString &path)
{
    // A backslash separates folders on Windows, so "a\..\b" would pass the '/' split below as one
    // segment; ':' could name a drive.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
        || path.contains(QLatin1Char(':')))
        return false;
    for (QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    // split keeps empty pieces, so "a//b" and "a/" fail as empty segments; blanks inside a name
    // pass, at either end they do not.
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &p : parts)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..") || p != p.trimmed())
            return false;
    // The installer's own working names stay out of the way of listed files.
    if (parts.first().compare(QLatin1String(".update-staging"), Qt::CaseInsensitive) == 0
        || path.endsWith(QLatin1String(".update-old"), Qt::CaseInsensitive))
        return false;
    // Windows compares names without case: so do we, for the files we manage.
    for (const char *own : {"Ver.txt", "Ver.txt.new", "Update.txt"})
        if (path.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

std::optional<UpdateList> UpdateList::parse(const QByteArray &text, const QByteArray &publicKey,
                                            Problem *problem, QString *detail)
{
    initSodium();
    auto fail = [&](Problem p, const QString &why) -> std::optional<UpdateList> {
        if (problem)
            *problem = p;
        if (detail)
            *detail = why;
        return std::nullopt;
    };
    if (problem)
        *problem = Problem::None;

    // The signature line is the last line; only a final line break may follow it.
    QByteArray body = text;
    if (body.endsWith('\n'))
        body.chop(1);
    // Without any line break lastIndexOf gives -1 and start is 0: the whole text counts as the
    // signature line and the signed part is empty.
    const qsizetype start = body.lastIndexOf('\n') + 1;
    const QByteArray sigLine = body.mid(start);
    // Taken from the untouched text and including the line break before the signature line,
    // exactly the bytes sign() signs.
    const QByteArray signedPart = text.left(start);
    if (!sigLine.startsWith(kSignature))
        return fail(Problem::Signature, QStringLiteral("没有签名"));
    const QByteArray sigHex = sigLine.mid(kSignature.size()).trimmed();
    if (!isLowerHex(sigHex, 2 * crypto_sign_BYTES))
        return fail(Problem::Signature, QStringLiteral("签名格式错误"));
    const QByteArray sig = QByteArray::fromHex(sigHex);
    // libsodium reads a fixed number of key bytes without being told a length, so the size test
    // must come first; an empty key ends here too.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES
        || crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(sig.constData()),
                                       reinterpret_cast<const unsigned char *>(signedPart.constData()),
                                       quint64(signedPart.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData())) != 0)
        return fail(Problem::Signature, QStringLiteral("签名不符"));

    UpdateList list;
    const QList<QByteArray> lines = signedPart.split('\n');
    int n = 0;
    bool header = false;
    for (QByteArray line : lines) {
        ++n;
        // The signed part ends in a line break, so split yields one empty last piece; an empty
        // line anywhere else is an error.
        if (n == lines.size() && line.isEmpty())
            break; // after the last line break
        if (line.endsWith('\r'))
            line.chop(1);
        const QString where = QStringLiteral("第 %1 行").arg(n);
        if (!header) {
            if (line != kHeader)
                return fail(Problem::Format, where + QStringLiteral(": 不是升级清单"));
            header = true;
        } else if (line.startsWith("version ")) {
            if (!list.version.isEmpty())
                return fail(Problem::Format, where + QStringLiteral(": 版本重复"));
            list.version = QString::fromUtf8(line.mid(8)).trimmed();
        } else if (line.startsWith("file ")) {
            // With a four-digit size, a is 69 (5 + 64 hash digits) and b is 74, so the path starts
            // at 75 and keeps its own blanks.
            const qsizetype a = line.indexOf(' ', 5);
            const qsizetype b = a < 0 ? -1 : line.indexOf(' ', a + 1);
            if (b < 0)
                return fail(Problem::Format, where + QStringLiteral(": 文件行不完整"));
            const QByteArray hash = line.mid(5, a - 5);
            const QByteArray size = line.mid(a + 1, b - a - 1);
            Entry e;
            e.path = QString::fromUtf8(line.mid(b + 1));
            bool ok = false;
            e.size = size.toLongLong(&ok);
            // toLongLong would take "+5", which sign() never writes; two blanks in a row give an
            // empty size and fail through ok.
            if (!isLowerHex(hash, 64) || !ok || e.size < 0 || size.startsWith('+'))
                return fail(Problem::Format, where + QStringLiteral(": 校验值或大小错误"));
            if (!validPath(e.path))
                return fail(Problem::Format, where + QStringLiteral(": 文件路径不允许: ") + e.path);
            for (const Entry &other : std::as_const(list.files))
                if (other.path.compare(e.path, Qt::CaseInsensitive) == 0)
                    return fail(Problem::Format, where + QStringLiteral(": 文件重复: ") + e.path);
            e.sha256 = QByteArray::fromHex(hash);
            list.files.append(e);
        } else {
            return fail(Problem::Format, where + QStringLiteral(": 无法识别"));
        }
    }
    // An empty signed part leaves the loop at once, even with a valid signature, and is caught
    // here by header.
    if (!header || list.version.isEmpty() || list.files.isEmpty())
        return fail(Problem::Format, QStringLiteral("缺少版本或文件"));
    return list;
}

QByteArray UpdateList::sign(const QByteArray &secretKey) const
{
    initSodium();
    QByteArray text = kHeader + '\n';
    text += "version " + version.toUtf8() + '\n';
    for (const Entry &e : files)
        text += "file " + e.sha256.toHex() + ' ' + QByteArray::number(e.size) + ' ' + e.path.toUtf8() + '\n';
    QByteArray sig(crypto_sign_BYTES, '\0');
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(text.constData()), quint64(text.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return text + kSignature + sig.toHex() + '\n';
}

std::pair<QByteArray, QByteArray> UpdateList::makeKeyPair()
{
    initSodium();
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pk.data()), reinterpret_cast<unsigned char *>(sk.data()));
    return {pk, sk};
}

// libsodium's 64-byte secret key carries the public key in its second half, so the secret alone is
// enough; a key of another size gives an empty result.
QByteArray UpdateList::publicKeyOf(const QByteArray &secretKey)
{
    initSodium();
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char *>(pk.data()),
                                 reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return pk;
}
