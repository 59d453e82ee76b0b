#include "app/shutdownsignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <cstdlib>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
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
