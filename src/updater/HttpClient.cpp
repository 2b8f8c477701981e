#include "updater/HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <memory>

HttpClient::Result HttpClient::get(const QUrl &url) const
{
    return run(url, QString());
}

HttpClient::Result HttpClient::download(const QUrl &url, const QString &path) const
{
    return run(url, path);
}

HttpClient::Result HttpClient::run(const QUrl &url, const QString &path) const
{
    Result r;
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        r.error = QStringLiteral("升级服务器地址无效: ") + url.toString();
        return r;
    }

    std::unique_ptr<QSaveFile> out;
    if (!path.isEmpty()) {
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
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(m_timeoutMs);
    bool writeFailed = false;
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] {
        r.timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        silence.start();
        const QByteArray chunk = reply->readAll();
        if (out) {
            if (!writeFailed && out->write(chunk) != chunk.size())
                writeFailed = true;
        } else {
            r.body += chunk;
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    silence.start();
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    silence.stop();

    const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
    if (out) {
        if (!writeFailed && out->write(rest) != rest.size())
            writeFailed = true;
    } else {
        r.body += rest;
    }
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    if (r.timedOut) {
        r.error = QStringLiteral("连接升级服务器超时 (") + url.toString() + QStringLiteral(")");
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
    r.body.clear();
    return r;
}
