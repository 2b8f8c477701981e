#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Plain GET requests that wait for their answer, never longer than the timeout
// without hearing from the server (a slow but moving download goes on).
class HttpClient {
public:
    explicit HttpClient(int timeoutMs) : m_timeoutMs(timeoutMs) {}

    struct Result {
        bool ok = false;
        int status = 0;      // HTTP status, 0 when no answer came
        bool timedOut = false;
        QByteArray body;     // get() only
        QString error;       // what went wrong, for the user
    };

    Result get(const QUrl &url) const;
    // Writes the body to path only when the whole of it arrived; an earlier file
    // of that name stays as it was otherwise.
    Result download(const QUrl &url, const QString &path) const;

private:
    Result run(const QUrl &url, const QString &path) const;
    int m_timeoutMs;
};
