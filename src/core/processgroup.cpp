#include "core/processgroup.h"

#include <QProcess>

#include <csignal>
#include <unistd.h>

namespace core {

namespace {

// The watchdog. fd 3 keeps the client's pipe (a background job's input is /dev/null). The
// program starts first, with TERM at its default; a watcher ends the group when the pipe
// closes. The shell itself ignores TERM so that it can wait for the program to go, and when
// the program ends on its own it ends the rest of the group (the watcher and anything the
// program forked) and passes the exit code on. The program
// and its arguments arrive as "$@" and are never read as shell text.
const QString watchdogScript = QStringLiteral("exec 3<&0\n"
                                              "\"$@\" 3<&- & child=$!\n"
                                              "{ read _ <&3; kill -TERM 0; } & watcher=$!\n"
                                              "exec 3<&-\n"
                                              "trap '' TERM\n"
                                              "wait \"$child\"; status=$?\n"
                                              "kill -TERM 0 2>/dev/null\n"
                                              "exit \"$status\"\n");

} // namespace

void runUnderWatchdog(QProcess& process, const QString& program, const QStringList& arguments) {
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments(QStringList{QStringLiteral("-c"), watchdogScript,
                                     QStringLiteral("pelm-watchdog"), program} +
                         arguments);
    // Its own session: the group can be ended as one, and nothing else is in it.
    process.setChildProcessModifier([] { ::setsid(); });
}

void askGroupToEnd(QProcess& process) {
    if (process.state() != QProcess::NotRunning)
        process.closeWriteChannel();
}

void killGroup(QProcess& process) {
    // While the watchdog runs, its pid is the group's id.
    if (process.state() != QProcess::NotRunning && process.processId() > 0)
        ::kill(-pid_t(process.processId()), SIGKILL);
}

} // namespace core
