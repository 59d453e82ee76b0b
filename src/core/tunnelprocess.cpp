#include "core/tunnelprocess.h"

#include "core/errors.h"
#include "core/processgroup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <csignal>
#include <unistd.h>

namespace core {

namespace {

constexpr int stopWaitMs = 3000;

} // namespace

TunnelSet::TunnelSet(QObject* parent) : QObject(parent) {}

TunnelSet::~TunnelSet() {
    stopAll();
}

void TunnelSet::start(const QString& program, const QStringList& arguments) {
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
