/*
 * Puts text on the clipboard and fetches text over HTTP. FetchLinkText() reads the address from
 * the ini file and hands it to FetchUrlText(), which waits in a local event loop, so its caller
 * simply gets a return value.
 */
#include "common/SystemRoutines.h"
#include "common/IniFile.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

void CopyTextToClipboard(const QString &text)
{
    if (auto *cb = QGuiApplication::clipboard())
        cb->setText(text);
}

QString FetchUrlText(const QString &address, int timeoutMs)
{
    const QUrl url(address.trimmed());
    // An address without scheme or host, such as an empty setting, ends here without a network
    // call.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return {};
    QNetworkAccessManager net;
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    req.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = net.post(req, QByteArray());
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // abort() makes the reply emit finished(), so a timeout leaves the loop by the same route as a
    // normal end.
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    guard.start(timeoutMs);
    // User input is held back until the loop ends, so a second click cannot start another fetch
    // inside this one.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QString body;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
        body = IniFile::decode(reply->readAll());
    reply->deleteLater();
    return body;
}

QString FetchLinkText(const QString &dentraFile, int timeoutMs)
{
    return FetchUrlText(IniFile::read(dentraFile, QStringLiteral("Link_info"), QStringLiteral("title")), timeoutMs);
}
