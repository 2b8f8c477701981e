#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

// Stops downloads on request: a window sets it when the user closes it, and
// the request under way ends at once, writing nothing.
class CancelFlag : public QObject {
    Q_OBJECT
public:
    bool isCancelled() const { return m_cancelled; }
public slots:
    void cancel();
signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

// Plain GET requests that wait for their answer while the program goes on
// (windows paint and can be closed). Every request is bounded twice: by an
// overall deadline, however the server trickles, and by the most bytes it may
// bring; one byte more, or a declared length beyond that, is a failure.
class HttpClient {
public:
    // deadlineMs: from sending the request to its last byte. cancel: optional.
    explicit HttpClient(int deadlineMs, const CancelFlag *cancel = nullptr)
        : m_deadlineMs(deadlineMs), m_cancel(cancel)
    {
    }

    struct Result {
        bool ok = false;
        int status = 0;        // HTTP status, 0 when no answer came
        bool timedOut = false; // the deadline passed
        bool tooLarge = false; // more than maxBytes
        bool cancelled = false;
        QByteArray body;       // get() only
        QString error;         // what went wrong, for the user
    };

    // The body, kept in memory.
    Result get(const QUrl &url, qint64 maxBytes) const;
    // Writes the body to path only when the whole of it arrived; an earlier file
    // of that name stays as it was otherwise.
    Result download(const QUrl &url, const QString &path, qint64 maxBytes) const;

private:
    Result run(const QUrl &url, const QString &path, qint64 maxBytes) const;
    int m_deadlineMs;
    const CancelFlag *m_cancel;
};
