#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

namespace core {

// The tunnel processes the client started. Each runs in a session and process group of its
// own, led by a small watchdog shell that starts socat and ends the whole group (socat and
// the children it forks per connection) as soon as its standard input closes: when the
// client stops it, and also when the client dies, however it dies. Nothing outside these
// groups is ever signalled.
class TunnelSet : public QObject {
    Q_OBJECT
public:
    explicit TunnelSet(QObject* parent = nullptr);
    ~TunnelSet() override; // stops every tunnel

    // Starts program with the arguments (each passed on as it is, never through a command
    // line) and returns without waiting for it. Throws core::Failure when it cannot start.
    void start(const QString& program, const QStringList& arguments);

    // Ends every tunnel started so far, with its forked children, and waits briefly.
    void stopAll();

    // Process group ids of the tunnels still running.
    QList<qint64> groupIds() const;

private:
    QList<QProcess*> m_processes;
};

} // namespace core
