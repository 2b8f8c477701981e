#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <functional>

// A small HTTP/1.1 server on 127.0.0.1 for the updater's tests: answers GET
// requests from a table of paths, 404 for the rest. A path marked silent is
// accepted and never answered (a server that hangs); a trickling path sends
// its answer a piece at a time, without a length, as a slow or endless server
// does. Every trickle stops by itself after its number of pieces.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    LocalHttpServer();

    void set(const QString &path, const QByteArray &body, int status = 200) { m_routes[path] = {status, body}; }
    void remove(const QString &path) { m_routes.remove(path); }
    void setSilent(const QString &path) { m_silent << path; }
    // piece every intervalMs (0: as fast as the socket takes them), pieces times.
    void setTrickle(const QString &path, const QByteArray &piece, int intervalMs, int pieces)
    {
        m_trickles[path] = {piece, intervalMs, pieces};
    }
    QString base() const; // "http://127.0.0.1:port"
    QStringList requests() const { return m_requests; }
    std::function<void(const QString &path)> onRequest; // called before each answer

    // A port on 127.0.0.1 that nobody listens on.
    static quint16 closedPort();

private:
    void answer(class QTcpSocket *socket);

    struct Route {
        int status = 200;
        QByteArray body;
    };
    QTcpServer m_server;
    struct Trickle {
        QByteArray piece;
        int intervalMs = 0;
        int pieces = 0;
    };
    void trickle(class QTcpSocket *socket, const Trickle &t);

    QHash<QString, Route> m_routes;
    QHash<QString, Trickle> m_trickles;
    QStringList m_silent;
    QStringList m_requests;
};
