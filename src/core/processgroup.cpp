#include "core/processgroup.h"

#include <QProcess>

#include <csignal>
#include <unistd.h>

namespace core {

namespace {

// The watchdog. fd 3 keeps the client's pipe (a background job's input is /dev/null). The
// program starts first, with TERM at its default; a watcher ends the group when the pipe
// closes: TERM first, then, after a grace of two seconds, KILL for whatever ignored it (a
// child the program forked that outlived it included). The watcher itself ignores TERM so
// that it lives to send the KILL, and lets go of the client's output pipes. The shell ignores
// TERM too so that it can wait for the program to go, and when the program ends on its own it
// ends the rest of the group and passes the exit code on; whatever ignores that goes when the
// client lets go of the pipe. The program and its arguments arrive as "$@" and are never read
// as shell text.
const QString watchdogScript =
    QStringLiteral("exec 3<&0\n"
                   "\"$@\" 3<&- & child=$!\n"
                   "{ trap '' TERM; read _ <&3; kill -TERM 0; sleep 2; kill -KILL 0; } "
                   "</dev/null >/dev/null 2>&1 &\n"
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
