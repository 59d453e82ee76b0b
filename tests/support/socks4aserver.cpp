/*
 * Accepts local connections, takes one SOCKS request from each and then collects whatever follows
 * it. Bytes gather in the connection's pending buffer until takeRequest can remove a complete
 * request; from then on read moves them into the common m_received. All of it runs from Qt
 * signals, so an event loop must be turning.
 */
#include "support/socks4aserver.h"

#include <QTcpSocket>
#include <QtEndian>

Socks4aServer::Socks4aServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &Socks4aServer::accept);
}

Socks4aServer::~Socks4aServer() {
    qDeleteAll(m_connections);
}

bool Socks4aServer::listen() {
    return m_server.listen(QHostAddress::LocalHost);
}

void Socks4aServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto* connection = new Connection;
        connection->socket = socket;
        m_connections.append(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { read(connection); });
        // Bytes that arrived before the connect above may raise no further readyRead, so they are
        // fetched now.
        read(connection);
    }
}

void Socks4aServer::read(Connection* connection) {
    connection->pending += connection->socket->readAll();
    if (!connection->granted && !takeRequest(connection))
        return;
    if (connection->pending.isEmpty())
        return;
    m_received += connection->pending;
    connection->pending.clear();
    emit dataReceived();
}

// Takes a complete request from the front of the pending bytes and grants it; false while
// the request is still incomplete.
bool Socks4aServer::takeRequest(Connection* connection) {
    const QByteArray& bytes = connection->pending;
    // Eight fixed bytes and at least the null that ends the user id.
    if (bytes.size() < 9)
        return false;
    const qsizetype userEnd = bytes.indexOf('\0', 8);
    if (userEnd < 0)
        return false;
    Request request;
    request.version = quint8(bytes[0]);
    request.command = quint8(bytes[1]);
    request.port = qFromBigEndian<quint16>(bytes.constData() + 2);
    request.address = bytes.mid(4, 4);
    request.userId = bytes.mid(8, userEnd - 8);
    qsizetype end = userEnd + 1;
    const bool namesHost =
        request.address.startsWith(QByteArray(3, '\0')) && request.address.at(3) != '\0';
    // The host name follows the user id's null. With a one-byte user id its null is at 9, so the
    // host "a.b" spans 10 to 12 and the request ends at 14.
    if (namesHost) {
        const qsizetype hostEnd = bytes.indexOf('\0', end);
        if (hostEnd < 0)
            return false;
        request.host = bytes.mid(end, hostEnd - end);
        end = hostEnd + 1;
    }
    QByteArray reply(2, '\0');
    reply[1] = char(0x5A);
    reply += bytes.mid(2, 2);
    reply += QByteArray(4, '\0');
    // Only the request is removed; data sent along with it stays pending and read collects it. The
    // fields were copied out before this, as bytes refers to the same buffer.
    connection->pending.remove(0, end);
    connection->granted = true;
    m_requests.append(request);

    connection->socket->write(reply + m_greeting);
    emit requestReceived();
    return true;
}
