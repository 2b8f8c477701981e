#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Update.txt: the release's files with their SHA-256, signed with the release
// key (Ed25519). UTF-8 text, one item per line, lines end in "\n":
//
//   rozozirazo-update 1
//   version 3.1
//   file <sha256, 64 lower-case hex> <size in bytes> <path>
//   ...
//   signature <Ed25519 signature, 128 lower-case hex>
//
// The signature covers every byte before the signature line. A path is relative
// to the program folder, '/'-separated, and may contain blanks (it is the rest of
// the line); "." and ".." segments, empty segments, '\\' and ':' are refused, and
// so are Ver.txt and Update.txt, which the updater handles itself. On the server
// a listed file lies at <server>/dn/files/<path>.
struct UpdateList {
    struct Entry {
        QString path;
        QByteArray sha256; // 32 bytes
        qint64 size = 0;
    };
    QString version;
    QList<Entry> files;

    enum class Problem { None, Format, Signature };

    // Checks the signature first, then the layout; nothing when either fails.
    static std::optional<UpdateList> parse(const QByteArray &text, const QByteArray &publicKey,
                                           Problem *problem = nullptr, QString *detail = nullptr);
    // The signed text of this list.
    QByteArray sign(const QByteArray &secretKey) const;

    static bool validPath(const QString &path);

    static constexpr int kPublicKeyBytes = 32;
    static constexpr int kSecretKeyBytes = 64;
    // A fresh key pair (public, secret).
    static std::pair<QByteArray, QByteArray> makeKeyPair();
    static QByteArray publicKeyOf(const QByteArray &secretKey);
};
