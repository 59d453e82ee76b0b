#include "core/tunnelprocess.h"

#include "core/errors.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <csignal>
#include <unistd.h>

namespace core {

namespace {

// The watchdog: start the tunnel, wait until the client's pipe closes, then end the whole
// group. It ignores the TERM it sends itself so that it can wait for the tunnel to go. The
// tunnel's program and arguments arrive as "$@" and are never read as shell text.
const QString watchdogScript = QStringLiteral("\"$@\" & read _; trap '' TERM; kill -TERM 0; wait");

constexpr int stopWaitMs = 3000;

} // namespace

TunnelSet::TunnelSet(QObject* parent) : QObject(parent) {}

TunnelSet::~TunnelSet() {
    stopAll();
}

void TunnelSet::start(const QString& program, const QStringList& arguments) {
    auto* process = new QProcess(this);
    process->setProgram(QStringLiteral("/bin/sh"));
    process->setArguments(
        QStringList{QStringLiteral("-c"), watchdogScript, QStringLiteral("pelm-tunnel"), program} +
        arguments);
    // Its own session: the group can be ended as one, and nothing else is in it.
    process->setChildProcessModifier([] { ::setsid(); });
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    if (!process->waitForStarted()) {
        const QString reason = process->errorString();
        delete process;
        throw Failure(QStringLiteral("Cannot start the tunnel program \"%1\": %2")
                          .arg(QDir::toNativeSeparators(program), reason));
    }
    m_processes.append(process);
}

void TunnelSet::stopAll() {
    // Closing the pipe makes every watchdog end its group; they go down side by side.
    for (QProcess* process : std::as_const(m_processes)) {
        if (process->state() != QProcess::NotRunning)
            process->closeWriteChannel();
    }
    const QDeadlineTimer deadline(stopWaitMs);
    for (QProcess* process : std::as_const(m_processes)) {
        if (process->state() == QProcess::NotRunning)
            continue;
        if (!process->waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // Still running, so its pid is still our group's id: end the group by force.
            ::kill(-pid_t(process->processId()), SIGKILL);
            process->waitForFinished(stopWaitMs);
        }
    }
    qDeleteAll(m_processes);
    m_processes.clear();
}

QList<qint64> TunnelSet::groupIds() const {
    QList<qint64> ids;
    for (const QProcess* process : m_processes) {
        if (process->state() != QProcess::NotRunning)
            ids.append(process->processId());
    }
    return ids;
}

} // namespace core
