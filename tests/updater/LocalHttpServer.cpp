/*
 * Serves canned HTTP answers on a loopback port that the system picks, driven by socket signals
 * from the event loop. A new connection has its incoming bytes passed to answer(), which gathers
 * them on the socket until the request head is complete. It then records the path, calls onRequest
 * and goes one of three ways: leave the connection open without a reply, hand it to trickle(), or
 * send one whole reply and close.
 */
#include "LocalHttpServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <QUrl>

LocalHttpServer::LocalHttpServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

QString LocalHttpServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

quint16 LocalHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LocalHttpServer::answer(QTcpSocket *socket)
{
    // readyRead can fire in the middle of the request head; taken alone, "GET /dn/V" would give a
    // wrong path.
    QByteArray seen = socket->property("seen").toByteArray() + socket->readAll();
    socket->setProperty("seen", seen);
    if (!seen.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = seen.left(seen.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() >= 2 ? QUrl::fromPercentEncoding(requestLine.at(1)) : QString();
    m_requests << path;
    // Runs before the lookups below, so a handler can still change the answer to this very
    // request.
    if (onRequest)
        onRequest(path);
    if (m_silent.contains(path))
        return;
    if (const auto t = m_trickles.constFind(path); t != m_trickles.cend()) {
        trickle(socket, *t);
        return;
    }
    const auto it = m_routes.constFind(path);
    const int status = it == m_routes.cend() ? 404 : it->status;
    const QByteArray body = it == m_routes.cend() ? QByteArray("not found") : it->body;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error")
                       + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
                       + "\r\nConnection: close\r\n\r\n" + body;
    socket->write(reply);
    socket->disconnectFromHost();
}

void LocalHttpServer::trickle(QTcpSocket *socket, const Trickle &t)
{
    // No length: the answer ends when the server closes the connection.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
    auto *timer = new QTimer(socket);
    auto left = std::make_shared<int>(t.pieces);
    connect(timer, &QTimer::timeout, socket, [socket, timer, left, piece = t.piece] {
        // The count falls on every connected tick, even one that writes nothing: 3 pieces give at
        // most 3 writes, and the fourth tick closes the connection.
        if (socket->state() != QAbstractSocket::ConnectedState || (*left)-- <= 0) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        // Full speed still waits for the socket to take the last piece.
        if (socket->bytesToWrite() < 4 * piece.size())
            socket->write(piece);
    });
    timer->start(t.intervalMs);
}
