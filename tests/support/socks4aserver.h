#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A SOCKS4A server on 127.0.0.1 standing in for the Tor client: it records every request,
// grants it (reply 0x00 0x5A), sends an optional greeting as the far end would (an SMTP
// server speaks first) and keeps whatever the client sends after the grant. It never
// connects anywhere.
class Socks4aServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        quint8 version = 0;
        quint8 command = 0;
        quint16 port = 0;
        QByteArray address; // four bytes; 0.0.0.x (x > 0) announces a host name (SOCKS4A)
        QByteArray userId;
        QByteArray host; // the host name of a SOCKS4A request
    };

    explicit Socks4aServer(QObject* parent = nullptr);
    ~Socks4aServer() override;

    // Listens on 127.0.0.1 on a free port.
    bool listen();
    quint16 port() const { return m_server.serverPort(); }

    // Bytes sent to each client right after its request was granted.
    void setGreeting(const QByteArray& greeting) { m_greeting = greeting; }

    const QList<Request>& requests() const { return m_requests; }
    // Everything the clients sent after their grant, in arrival order.
    const QByteArray& received() const { return m_received; }

signals:
    void requestReceived();
    void dataReceived();

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        QByteArray pending;
        bool granted = false;
    };
    void accept();
    void read(Connection* connection);
    bool takeRequest(Connection* connection);

    QTcpServer m_server;
    QByteArray m_greeting;
    QList<Request> m_requests;
    QByteArray m_received;
    QList<Connection*> m_connections;
};
