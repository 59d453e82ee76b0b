#include "core/tunnelprocess.h"

#include "core/errors.h"
#include "core/listeningprocess.h"
#include "core/processgroup.h"
#include "core/textlines.h"
#include "core/tunnel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <utility>

namespace core {

namespace {

constexpr int stopWaitMs = 3000;
constexpr int pollMs = 20;

} // namespace

TunnelSet::TunnelSet(QObject* parent) : QObject(parent) {}

TunnelSet::~TunnelSet() {
    stopAll();
}

void TunnelSet::start(const QString& program, const QStringList& arguments, const QString& host,
                      int port, const TunnelTarget& target) {
    auto* process = new QProcess(this);
    // The watchdog shared with the remailer ends the group when the client's pipe closes.
    runUnderWatchdog(*process, program, arguments);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    if (!process->waitForStarted()) {
        const QString reason = process->errorString();
        delete process;
        throw Failure(QStringLiteral("Cannot start the tunnel program \"%1\": %2")
                          .arg(QDir::toNativeSeparators(program), reason));
    }
    m_tunnels.append({process, host, port, target});
}

std::optional<TunnelTarget> TunnelSet::servedTarget(const QString& host, int port, int waitMs) {
    // The host is compared as text and never looked up: a relay name read from "pelm.cfg"
    // must not reach a name server. Only our own tunnel's numeric address is parsed.
    const QString wanted = lowerAscii(trimmed(host));
    const QDeadlineTimer deadline(waitMs);
    for (const Tunnel& tunnel : std::as_const(m_tunnels)) {
        if (tunnel.port != port || lowerAscii(trimmed(tunnel.host)) != wanted)
            continue;
        const std::optional<SocketAddress> address = listenAddress(tunnel.host);
        if (!address)
            continue;
        // Listening shows as a port that cannot be bound; a tunnel that ends meanwhile
        // never will.
        while (tunnel.process->state() != QProcess::NotRunning) {
            if (!isLocalPortFree(*address, port))
                return tunnel.target;
            if (deadline.hasExpired() || tunnel.process->waitForFinished(pollMs))
                break;
        }
    }
    return std::nullopt;
}

void TunnelSet::stopAll() {
    const QList<Tunnel> tunnels = std::exchange(m_tunnels, {});
    stop(tunnels);
}

void TunnelSet::stopAllButNewest() {
    if (m_tunnels.isEmpty())
        return;
    const QList<Tunnel> older = m_tunnels.first(m_tunnels.size() - 1);
    m_tunnels = {m_tunnels.constLast()};
    stop(older);
}

void TunnelSet::stopNewest() {
    if (!m_tunnels.isEmpty())
        stop({m_tunnels.takeLast()});
}

void TunnelSet::stop(const QList<Tunnel>& tunnels) {
    // Each is asked to end (here its watchdog ends the group when the pipe closes; on Windows
    // the program gets the break event); they go down side by side. One that cannot be asked
    // is ended at once rather than waited for: a tunnel has nothing to save.
    for (const Tunnel& tunnel : tunnels) {
        if (!askGroupToEnd(*tunnel.process))
            killGroup(*tunnel.process);
    }
    const QDeadlineTimer deadline(stopWaitMs);
    for (const Tunnel& tunnel : tunnels) {
        QProcess* process = tunnel.process;
        if (process->state() == QProcess::NotRunning)
            continue;
        if (!process->waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // Still running, so its group is still ours: end it by force.
            killGroup(*process);
            process->waitForFinished(stopWaitMs);
        }
    }
    for (const Tunnel& tunnel : tunnels)
        delete tunnel.process;
}

bool TunnelSet::ownsListener(const QString& host, int port) const {
    const QString wanted = lowerAscii(trimmed(host));
    for (const Tunnel& tunnel : m_tunnels) {
        if (tunnel.port != port || lowerAscii(trimmed(tunnel.host)) != wanted ||
            tunnel.process->state() == QProcess::NotRunning)
            continue;
        return portListenedByGroup(port, tunnel.process->processId()).value_or(true);
    }
    return false;
}

QList<qint64> TunnelSet::groupIds() const {
    QList<qint64> ids;
    for (const Tunnel& tunnel : m_tunnels) {
        if (tunnel.process->state() != QProcess::NotRunning)
            ids.append(tunnel.process->processId());
    }
    return ids;
}

} // namespace core
