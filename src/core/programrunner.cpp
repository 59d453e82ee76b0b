#include "core/programrunner.h"

#include "core/errors.h"
#include "core/processgroup.h"
#include "core/programfolder.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#ifndef Q_OS_WIN
#include <csignal>
#include <cstring>
#endif

namespace core {

QString findProgram(const QString& bareName, const QString& subFolder) {
    const QString name = executableName(bareName);
    const QFileInfo local(programPath(subFolder.isEmpty() ? name : subFolder + u'/' + name));
    // The program folder's copy is the one meant, even when it cannot run: falling back to
    // another program of that name on PATH would hand the message to a stranger.
    if (local.exists() && !local.isDir())
        return local.absoluteFilePath();
    return QStandardPaths::findExecutable(name);
}

ProgramRun::ProgramRun(const QString& program, const QStringList& arguments,
                       const QString& workingFolder, const QString& commandLine)
    : m_program(program), m_arguments(arguments), m_workingFolder(workingFolder),
      m_commandLine(commandLine) {}

ProgramRun::~ProgramRun() {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        askGroupToEnd(*m_process);
        if (!m_process->waitForFinished(kStopGraceMs)) {
            killGroup(*m_process);
            m_process->waitForFinished(kStopGraceMs);
        }
    }
}

namespace {

// Exit codes above 128 are how the watchdog shell reports a program ended by a signal.
constexpr int kSignalBase = 128;
constexpr int kLastSignal = 64;
constexpr qint64 kReadPiece = 64 * 1024;

// Whether the system can start the file as a program. Windows goes by the name alone (any
// "pelm.exe" counts as executable there) and then fails with a code the system may not even
// have words for: a program file starts with the letters "MZ".
bool isProgramFile(const QFileInfo& info) {
    if (info.isDir() || !info.isExecutable())
        return false;
#ifdef Q_OS_WIN
    QFile file(info.filePath());
    return !file.open(QIODevice::ReadOnly) || file.read(2) == "MZ";
#else
    return true;
#endif
}

} // namespace

ProgramEnd ProgramRun::exec() {
    // The watchdog shell would start even for a program that cannot run; say why here.
    const QFileInfo info(m_program);
    if (!info.exists())
        throw Failure(QStringLiteral("Cannot run \"%1\": \"%2\" does not exist.")
                          .arg(m_commandLine, QDir::toNativeSeparators(m_program)));
    if (!isProgramFile(info))
        throw Failure(QStringLiteral("Cannot run \"%1\": \"%2\" is not an executable program.")
                          .arg(m_commandLine, QDir::toNativeSeparators(m_program)));

    QProcess process;
    m_process = &process;
    m_stopRequested = false;
    runUnderWatchdog(process, m_program, m_arguments);
    process.setWorkingDirectory(m_workingFolder);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardOutput);

    QEventLoop loop;
    auto drain = [&] {
        for (;;) {
            const QByteArray piece = process.read(kReadPiece);
            if (piece.isEmpty())
                return;
            if (onOutput)
                onOutput(piece);
        }
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, drain);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });

    process.start();
    if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart)
        loop.exec();
    if (process.error() == QProcess::FailedToStart) {
        m_process = nullptr;
        throw Failure(
            QStringLiteral("Cannot run \"%1\": %2").arg(m_commandLine, process.errorString()));
    }
    drain();
    m_process = nullptr;

    ProgramEnd end;
    if (m_stopRequested) {
        end.kind = ProgramEnd::Stopped;
    } else if (process.exitStatus() == QProcess::CrashExit) {
        end.kind = ProgramEnd::Signalled;
        end.code = process.exitCode();
#ifndef Q_OS_WIN
    } else if (process.exitCode() > kSignalBase &&
               process.exitCode() <= kSignalBase + kLastSignal) {
        end.kind = ProgramEnd::Signalled;
        end.code = process.exitCode() - kSignalBase;
#endif
    } else {
        end.code = process.exitCode();
    }
    return end;
}

void ProgramRun::stop() {
    if (!m_process || m_process->state() == QProcess::NotRunning || m_stopRequested)
        return;
    m_stopRequested = true;
    askGroupToEnd(*m_process);
    QProcess* process = m_process;
    // A program that ignores TERM is ended by force; the timer dies with the process.
    QTimer::singleShot(kStopGraceMs, process, [process] { killGroup(*process); });
}

#ifdef Q_OS_WIN
QString windowsStatusText(quint32 status) {
    // The common ones by name; the system's message table words them for developers.
    static const struct {
        quint32 status;
        const char* name;
    } known[] = {
        {0xC0000005, "access violation"},
        {0xC000001D, "illegal instruction"},
        {0xC0000094, "integer division by zero"},
        {0xC00000FD, "stack overflow"},
        {0xC0000409, "stack buffer overrun"},
        {0xC0000374, "heap corruption"},
        {0xC000013A, "ended by Ctrl+C"},
        {0x40010004, "ended by its console being closed"},
        {0xC0000142, "its libraries could not be initialised"},
        {0xC0000135, "a library it needs was not found"},
        {0x80000003, "breakpoint"},
    };
    const QString hex = QStringLiteral("0x") +
                        QString::number(status, 16).toUpper().rightJustified(8, QLatin1Char('0'));
    for (const auto& k : known) {
        if (k.status == status)
            return hex + QStringLiteral(", ") + QLatin1StringView(k.name);
    }
    return hex;
}
#endif

QString describeEnd(const ProgramEnd& end) {
    switch (end.kind) {
    case ProgramEnd::Stopped:
        return QStringLiteral("[The remailer was stopped before it finished.]");
    case ProgramEnd::Signalled: {
#ifdef Q_OS_WIN
        // A program that crashes on Windows ends with an exception status, not a signal.
        return QStringLiteral("[The remailer crashed: it ended with status %1.]")
            .arg(windowsStatusText(quint32(end.code)));
#else
        const char* name = end.code > 0 ? ::strsignal(end.code) : nullptr;
        return QStringLiteral("[The remailer crashed: it was ended by signal %1%2.]")
            .arg(end.code)
            .arg(name ? QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(name)) : QString());
#endif
    }
    case ProgramEnd::Exited:
        break;
    }
    return QStringLiteral("[The remailer ended with exit code %1.]").arg(end.code);
}

} // namespace core
