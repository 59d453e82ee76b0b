#pragma once

#include "core/tunnel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

namespace core {

// The tunnel processes the client started. Each runs in a session and process group of its
// own, led by a small watchdog shell that starts socat and ends the whole group (socat and
// the children it forks per connection) as soon as its standard input closes: when the
// client stops it, and also when the client dies, however it dies. When socat ends by
// itself (it could not listen, say), the watchdog ends the group and itself, so a tunnel
// that runs is one whose socat runs. Nothing outside these groups is ever signalled.
class TunnelSet : public QObject {
    Q_OBJECT
public:
    explicit TunnelSet(QObject* parent = nullptr);
    ~TunnelSet() override; // stops every tunnel

    // Starts program with the arguments (each passed on as it is, never through a command
    // line) beside the tunnels already running and returns without waiting for it. host and
    // port name where it listens, target where it leads, for servedTarget(). Throws
    // core::Failure when it cannot start.
    void start(const QString& program, const QStringList& arguments, const QString& host = {},
               int port = 0, const TunnelTarget& target = {});

    // Where the tunnel started for this host (ASCII letter case ignored) and port leads, while
    // it still runs and listens there; none otherwise. A tunnel that runs but does not listen
    // yet (just started) is given up to waitMs to begin.
    std::optional<TunnelTarget> servedTarget(const QString& host, int port, int waitMs = 2000);

    // End tunnels, with their forked children, and wait briefly: every tunnel started so far,
    // all but the newest, or only the newest.
    void stopAll();
    void stopAllButNewest();
    void stopNewest();

    // True when the tunnel for this host and port still runs and the socket listening on the
    // port is its own (where the system tells; elsewhere that it runs is all that is known).
    // Someone who bound the port after our socat died must never receive a message.
    bool ownsListener(const QString& host, int port) const;

    // Process group ids of the tunnels still running.
    QList<qint64> groupIds() const;

private:
    struct Tunnel {
        QProcess* process = nullptr;
        QString host;
        int port = 0;
        TunnelTarget target;
    };
    static void stop(const QList<Tunnel>& tunnels);
    QList<Tunnel> m_tunnels;
};

} // namespace core
