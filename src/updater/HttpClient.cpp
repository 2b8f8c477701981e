/*
 * Fetches one URL by GET and holds the caller in a nested event loop until the reply ends. get()
 * and download() both go through run(): without a path the bytes gather in Result::body, with one
 * they go to a QSaveFile. The handlers for deadline, size limit and cancelling set a flag in the
 * result and abort the reply; after the loop these flags pick the error text, and only when no
 * check fails is ok set.
 */
#include "updater/HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <memory>

// Goes one way: nothing clears the flag, so every later run() given it returns at once. The flag
// is set before the signal, so a slot that asks isCancelled() already gets true.
void CancelFlag::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}

HttpClient::Result HttpClient::get(const QUrl &url, qint64 maxBytes) const
{
    return run(url, QString(), maxBytes);
}

HttpClient::Result HttpClient::download(const QUrl &url, const QString &path, qint64 maxBytes) const
{
    return run(url, path, maxBytes);
}

HttpClient::Result HttpClient::run(const QUrl &url, const QString &path, qint64 maxBytes) const
{
    Result r;
    // A flag set earlier sends no second signal, so the connection made below would miss it.
    if (m_cancel && m_cancel->isCancelled()) {
        r.cancelled = true;
        r.error = QStringLiteral("已取消");
        return r;
    }
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        r.error = QStringLiteral("升级服务器地址无效: ") + url.toString();
        return r;
    }

    std::unique_ptr<QSaveFile> out;
    if (!path.isEmpty()) {
        // QSaveFile writes to a temporary file and touches path only in commit(). It creates no
        // folders, so the caller must have made them.
        out = std::make_unique<QSaveFile>(path);
        if (!out->open(QIODevice::WriteOnly)) {
            r.error = QStringLiteral("无法写入文件 ") + path + QStringLiteral(": ") + out->errorString();
            return r;
        }
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // No compression: the bytes counted against the limit are the bytes that come.
    request.setRawHeader("Accept-Encoding", "identity");
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // Qt reads no further ahead than this while our handler is busy.
    reply->setReadBufferSize(256 * 1024);

    qint64 received = 0;
    bool writeFailed = false;
    auto stop = [&](bool &why) {
        why = true;
        reply->abort();
    };
    // Takes what came; false once the limit is passed (the request is then stopped).
    auto take = [&](const QByteArray &chunk) {
        // Counted before storing: with maxBytes 100 and 90 bytes received, a chunk of 10 is kept,
        // one of 11 makes 101 and is dropped as the request stops.
        received += chunk.size();
        if (received > maxBytes) {
            stop(r.tooLarge);
            return false;
        }
        if (out) {
            // After a short write the rest is still counted but no longer written; the failure is
            // reported once the transfer has ended.
            if (!writeFailed && out->write(chunk) != chunk.size())
                writeFailed = true;
        } else {
            r.body += chunk;
        }
        return true;
    };

    QEventLoop loop;
    QTimer deadline; // started once: a trickle of bytes does not move it
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { stop(r.timedOut); });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            stop(r.tooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (!r.tooLarge && !r.timedOut && !r.cancelled)
            take(reply->readAll());
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (m_cancel)
        QObject::connect(m_cancel, &CancelFlag::cancelled, &loop, [&] { stop(r.cancelled); });
    deadline.start(m_deadlineMs);
    // User input goes on, so the window stays usable and closing it cancels.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    if (!reply->isFinished()) // the application is ending
        stop(r.cancelled);

    // Bytes may still be buffered when finished arrives. This read can set tooLarge, so it must
    // come before the error is chosen.
    if (!r.tooLarge && !r.timedOut && !r.cancelled && reply->isOpen())
        take(reply->readAll());
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    // The flags are tested before reply->error(), because abort() sets an error there too and
    // would hide the real cause.
    if (r.cancelled) {
        r.error = QStringLiteral("已取消");
    } else if (r.tooLarge) {
        r.error = QStringLiteral("服务器发送的数据超过 %1 字节 (%2)").arg(maxBytes).arg(url.toString());
    } else if (r.timedOut) {
        r.error = QStringLiteral("连接升级服务器超时,%1 秒内没有完成 (%2)").arg(m_deadlineMs / 1000.0).arg(url.toString());
    } else if (reply->error() != QNetworkReply::NoError) {
        r.error = reply->errorString();
    } else if (r.status != 200) {
        r.error = QStringLiteral("服务器回答 %1 (%2)").arg(r.status).arg(url.toString());
    } else if (writeFailed) {
        r.error = QStringLiteral("无法写入文件 ") + path + QStringLiteral(": ") + out->errorString();
    } else if (out && !out->commit()) {
        r.error = QStringLiteral("无法写入文件 ") + path + QStringLiteral(": ") + out->errorString();
    } else {
        r.ok = true;
        return r;
    }
    if (out)
        out->cancelWriting();
    // A failed get() hands out no partial body.
    r.body.clear();
    return r;
}
