// Stand-in for the remailer programs "pelm" and "pelmtor". It never sends anything on its
// own. It records what the client handed it into "fake-record/" of its working directory
// (arguments, working directory, program name, the message file and "pelm.cfg") and prints
// the output chosen by the environment variable PELM_FAKE_OUTPUT:
//   unset            a report without the two failure words (the demo's output)
//   empty            nothing
//   flood:<bytes>    that many bytes of report lines
//   relay            connects to SMTPRelay:SMTPPort of "pelm.cfg", writes the message file
//                    there and reports what it did
//   anything else    printed as it is
// Like a remailer, it also leaves a copy of the message in the pool folder named by
// "Pooldir" (when that folder exists). PELM_FAKE_DELAY_MS makes it take its time, and every
// run adds a line to "fake-record/runs.txt".
// How it ends, after its output:
//   PELM_FAKE_EXIT=<code>    exits with that code
//   PELM_FAKE_SIGNAL=<n>     ends itself with that signal (a crash)
//   PELM_FAKE_HANG=1         never ends: forks a child that never ends either, writes both
//                            process ids to "fake-record/hang-pids.txt" and sleeps
// PELM_FAKE_IGNORE_STOP=1 makes it and its child ignore a stop (TERM; on Windows the console
// break event); =child makes only the child ignore it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>

#ifdef Q_OS_WIN
#include <QProcess>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
BOOL WINAPI ignoreStop(DWORD) {
    return TRUE;
}
#endif

// Whether this process, the remailer or its hanging child, ignores a stop.
void maybeIgnoreStop(bool isChild) {
    const QByteArray who = qgetenv("PELM_FAKE_IGNORE_STOP");
    if (who != "1" && !(who == "child" && isChild))
        return;
#ifdef Q_OS_WIN
    ::SetConsoleCtrlHandler(ignoreStop, TRUE);
#else
    ::signal(SIGTERM, SIG_IGN);
#endif
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

void print(const QByteArray& bytes) {
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

QByteArray configValue(const QByteArray& config, const QByteArray& key) {
    for (QByteArray line : config.split('\n')) {
        line = line.trimmed();
        const int eq = line.indexOf('=');
        if (eq > 0 && line.left(eq).trimmed().toLower() == key.toLower())
            return line.mid(eq + 1).trimmed();
    }
    return QByteArray();
}

int relay(const QByteArray& message, const QByteArray& config) {
    const QByteArray host = configValue(config, "SMTPRelay");
    const int port = configValue(config, "SMTPPort").toInt();
    QTcpSocket socket;
    // A tunnel is started without waiting, so its listener may still be coming up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        socket.connectToHost(QString::fromUtf8(host), quint16(port));
        if (socket.waitForConnected(2000))
            break;
        socket.abort();
        QThread::msleep(50);
    }
    if (socket.state() != QAbstractSocket::ConnectedState) {
        print("Error: cannot connect to " + host + ":" + QByteArray::number(port) + "\n");
        return 1;
    }
    socket.write(message);
    socket.flush();
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(10000)) {
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(5000);
    print("Relayed " + QByteArray::number(message.size()) + " bytes to " + host + ":" +
          QByteArray::number(port) + "\n");
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
#ifdef Q_OS_WIN
    if (qEnvironmentVariableIsSet("PELM_FAKE_HANG_CHILD")) {
        maybeIgnoreStop(true);
        for (;;)
            ::Sleep(INFINITE);
    }
#endif
    maybeIgnoreStop(false);
#ifdef Q_OS_WIN
    // The output goes out byte for byte, as from a remailer: no "\n" made into CR LF.
    ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
    QCoreApplication app(argc, argv);
    QDir().mkpath(QStringLiteral("fake-record"));
    const QStringList args = app.arguments().mid(1);
    writeFile(QStringLiteral("fake-record/args.txt"), args.join(u'\n').toUtf8());
    writeFile(QStringLiteral("fake-record/cwd.txt"), QDir::currentPath().toUtf8());
    writeFile(QStringLiteral("fake-record/program.txt"),
              QFileInfo(app.arguments().value(0)).completeBaseName().toUtf8());
    const QByteArray message = readFile(QStringLiteral("sendmessage.txt"));
    const QByteArray config = readFile(QStringLiteral("pelm.cfg"));
    writeFile(QStringLiteral("fake-record/sendmessage.txt"), message);
    writeFile(QStringLiteral("fake-record/pelm.cfg"), config);

    QFile runs(QStringLiteral("fake-record/runs.txt"));
    if (runs.open(QIODevice::Append))
        runs.write(args.join(u' ').toUtf8() + '\n');
    QByteArray pool = configValue(config, "Pooldir");
    if (pool.isEmpty())
        pool = "pool";
    if (QDir(QString::fromUtf8(pool)).exists())
        writeFile(QString::fromUtf8(pool) + QStringLiteral("/fake.msg"), message);
    if (const int delay = qEnvironmentVariableIntValue("PELM_FAKE_DELAY_MS"); delay > 0)
        QThread::msleep(ulong(delay));

    const QByteArray mode = qgetenv("PELM_FAKE_OUTPUT");
    if (mode.isNull()) {
        print("PELM stand-in remailer\r\nRead " + QByteArray::number(message.size()) +
              " bytes from sendmessage.txt. This stand-in never sends anything.\r\n");
    } else if (mode == "empty") {
    } else if (mode.startsWith("flood:")) {
        qint64 left = mode.mid(6).toLongLong();
        const QByteArray line(99, 'x');
        while (left > 0) {
            const QByteArray chunk = line.left(int(qMin<qint64>(left - 1, 99))) + '\n';
            print(chunk);
            left -= chunk.size();
        }
    } else if (mode == "relay") {
        return relay(message, config);
    } else {
        print(mode);
    }
    fflush(stdout);
#ifdef Q_OS_WIN
    // Windows has no signals: a crash ends a program with an exception status (signal 11,
    // a segmentation fault, is an access violation there).
    if (const QByteArray sig = qgetenv("PELM_FAKE_SIGNAL"); !sig.isEmpty())
        ::TerminateProcess(::GetCurrentProcess(), sig.toInt() == 11 ? 0xC0000005u : 0xC0000409u);
    if (qEnvironmentVariableIsSet("PELM_FAKE_HANG")) {
        // The child is a second copy that only sleeps: it is in the remailer's job as a
        // forked child is in its process group.
        qint64 child = 0;
        qputenv("PELM_FAKE_HANG_CHILD", "1");
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {}, {}, &child);
        writeFile(QStringLiteral("fake-record/hang-pids.txt"),
                  QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                      QByteArray::number(child) + '\n');
        for (;;)
            ::Sleep(INFINITE);
    }
#else
    if (const QByteArray sig = qgetenv("PELM_FAKE_SIGNAL"); !sig.isEmpty()) {
        ::signal(sig.toInt(), SIG_DFL);
        ::raise(sig.toInt());
    }
    if (qEnvironmentVariableIsSet("PELM_FAKE_HANG")) {
        const pid_t child = ::fork();
        if (child == 0) {
            maybeIgnoreStop(true);
            for (;;)
                ::pause();
        }
        writeFile(QStringLiteral("fake-record/hang-pids.txt"),
                  QByteArray::number(::getpid()) + '\n' + QByteArray::number(child) + '\n');
        for (;;)
            ::pause();
    }
#endif
    return qEnvironmentVariableIntValue("PELM_FAKE_EXIT");
}
