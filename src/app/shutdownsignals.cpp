#include "app/shutdownsignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <cstdlib>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>

#include <windows.h>
#endif

namespace {

std::function<void()>& atExitAction() {
    static std::function<void()> action;
    return action;
}

void runAtExit() {
    // Taken out first: it runs once, whatever it does.
    const std::function<void()> action = std::exchange(atExitAction(), {});
    if (action)
        action();
}

#ifdef Q_OS_UNIX
int signalPipe[2] = {-1, -1};

void writeToPipe(int) {
    const char byte = 1;
    // Only what is safe in a signal handler: one write, its result of no use here.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}
#endif

#ifdef Q_OS_WIN
QPointer<QObject>& consoleOwner() {
    static QPointer<QObject> owner;
    return owner;
}
std::function<void()>& consoleAction() {
    static std::function<void()> action;
    return action;
}

// Runs on a thread of the system's: the close itself is posted to the GUI thread.
BOOL WINAPI onConsoleEvent(DWORD event) {
    QObject* owner = consoleOwner().data();
    if (!owner)
        return FALSE;
    QMetaObject::invokeMethod(
        owner,
        [] {
            if (consoleAction())
                consoleAction()();
        },
        Qt::QueuedConnection);
    // The system ends the process as soon as this returns from a console close, log-off or
    // shut-down: wait here while the GUI thread closes and the process ends (the system
    // allows a few seconds).
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        ::Sleep(INFINITE);
    return TRUE;
}
#endif

} // namespace

void closeOnShutdownSignals(QObject* owner, std::function<void()> onSignal) {
#ifdef Q_OS_UNIX
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner,
                     [onSignal = std::move(onSignal)] {
                         char bytes[16];
                         while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
                         }
                         onSignal();
                     });
    struct sigaction action = {};
    action.sa_handler = writeToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
#elif defined(Q_OS_WIN)
    // Ctrl+C, Ctrl+Break and the console's close, for a start from a console.
    consoleOwner() = owner;
    consoleAction() = onSignal;
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    // The end of the user's session (WM_QUERYENDSESSION): the toolkit's session manager asks
    // for the data to be saved, and the close then runs before the system goes on.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::commitDataRequest, owner,
                         [onSignal = std::move(onSignal)](QSessionManager&) { onSignal(); });
    }
#else
    Q_UNUSED(owner);
    Q_UNUSED(onSignal);
#endif
}

void shutDownAtExit(std::function<void()> atEnd) {
    static const bool registered = std::atexit(runAtExit) == 0;
    Q_UNUSED(registered);
    atExitAction() = std::move(atEnd);
}

void disarmShutdownAtExit() {
    atExitAction() = {};
}
