/*
 * Copies the start-up client into a test's folder under a chosen name, runs it as a child process
 * and searches the lines it prints; a separate helper reads a folder tree into a map. Environment
 * and user settings are only stored until the next start applies them. Output gathers in one
 * string that is never cleared, so lines of an earlier start still match.
 */
#include "support/clientprocess.h"

#include "core/programfolder.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // Opening a folder as a file fails, which gives it the marker; a file that cannot be
        // opened gets it too.
        files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<folder>"));
    }
    return files;
}

Client::Client(const QString& binFolder, const QString& name, const QString& runtime) {
    const QString program = binFolder + u'/' + core::executableName(name);
    if (!QFileInfo::exists(program)) {
        QFile::copy(QStringLiteral(PELM_STARTUP_CLIENT), program);
        // Others need read and execute rights because the copy may run as user 65534, who does not
        // own it.
        QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
    }
    m_program = program;
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
}

Client::~Client() {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(10000);
    }
}

void Client::setEnvironment(const QString& key, const QString& value) {
    m_environment.insert(key, value);
}

void Client::runUnprivileged() {
#ifdef Q_OS_UNIX
    m_unprivileged = ::geteuid() == 0;
#endif
}

void Client::start(const QString& folder) {
    start(folder, {QStringLiteral("--folder"), folder});
}

void Client::start(const QString& workingFolder, const QStringList& arguments) {
    process.setProcessEnvironment(m_environment);
    process.setWorkingDirectory(workingFolder);
#ifdef Q_OS_UNIX
    if (m_unprivileged)
        process.setChildProcessModifier([] {
            // The group goes first: once setuid has given up root, setgid would be refused.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(126);
        });
#endif
    process.start(m_program, arguments);
}

bool Client::waitFor(const QString& prefix, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        if (said(prefix))
            return true;
        // A process that has ended may have left unread output, so it is searched once more.
        if (process.state() == QProcess::NotRunning)
            return said(prefix);
        process.waitForReadyRead(100);
    }
    return false;
}

bool Client::said(const QString& prefix) {
    // Windows writes each line end of the watcher as CR LF.
    m_output += QString::fromLocal8Bit(process.readAllStandardOutput());
    // Replacing in the whole text also catches a CR and LF that arrived in separate reads.
    m_output.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = m_output.split(u'\n');
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return line.startsWith(prefix); });
}

QString Client::output() {
    // Called only to take in pending output.
    said(QString());
    return m_output;
}
