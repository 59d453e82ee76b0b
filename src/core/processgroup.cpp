#include "core/processgroup.h"

#include <QProcess>

#ifdef Q_OS_WIN

#include <QObject>

#include <windows.h>

// Windows has no process groups that can be signalled as one: each child runs in a Job object
// of its own, with kill-on-close. The child is created suspended and resumed only once it is
// in its job, so nothing it starts can escape; when the client ends, however it ends, the
// system closes the job's last handle and ends every process in it.
namespace core {

namespace {

// Holds the child's job for as long as the QProcess lives.
class ChildJob : public QObject {
public:
    explicit ChildJob(QProcess* process) : QObject(process) {}
    ~ChildJob() override { close(); }

    // Puts the just-created, still suspended child into a new job and lets it run.
    void adopt(const PROCESS_INFORMATION& info) {
        close();
        m_job = ::CreateJobObjectW(nullptr, nullptr);
        if (m_job) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            if (!::SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits,
                                           sizeof limits) ||
                !::AssignProcessToJobObject(m_job, info.hProcess)) {
                // Without its job the child would be left behind unseen: end it now.
                ::TerminateProcess(info.hProcess, 1);
                close();
            }
        } else {
            ::TerminateProcess(info.hProcess, 1);
        }
        ::ResumeThread(info.hThread);
    }
    // Ends every process still in the job (the program and whatever it started).
    void terminate() {
        if (m_job)
            ::TerminateJobObject(m_job, 1);
    }
    void close() {
        if (m_job) {
            ::CloseHandle(m_job); // kill-on-close ends what is left
            m_job = nullptr;
        }
    }

    PROCESS_INFORMATION* info = nullptr;

private:
    HANDLE m_job = nullptr;
};

ChildJob* jobOf(QProcess& process) {
    return process.findChild<ChildJob*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void runUnderWatchdog(QProcess& process, const QString& program, const QStringList& arguments) {
    process.setProgram(program);
    process.setArguments(arguments);
    if (jobOf(process))
        return;
    auto* job = new ChildJob(&process);
    process.setCreateProcessArgumentsModifier([job](QProcess::CreateProcessArguments* args) {
        // Its own console process group, so that a break event reaches it and nothing else.
        args->flags |= CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP;
        job->info = args->processInformation;
    });
    // Emitted from start() itself, right after the child was created.
    QObject::connect(&process, &QProcess::started, job, [job] {
        if (job->info)
            job->adopt(*job->info);
    });
    // When the program ends by itself, what it started ends with it, as on other systems.
    QObject::connect(&process, &QProcess::finished, job, [job] {
        job->terminate();
        job->close();
    });
}

bool askGroupToEnd(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return true;
    // A console program sharing the client's console gets a break event; a program with
    // windows gets them closed. One that allows neither is ended by killGroup.
    const bool sent = ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, DWORD(process.processId()));
    process.terminate();
    process.closeWriteChannel();
    return sent;
}

void killGroup(QProcess& process) {
    if (ChildJob* job = jobOf(process))
        job->terminate();
    if (process.state() != QProcess::NotRunning)
        process.kill();
}

} // namespace core

#else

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

bool askGroupToEnd(QProcess& process) {
    if (process.state() != QProcess::NotRunning)
        process.closeWriteChannel();
    return true;
}

void killGroup(QProcess& process) {
    // While the watchdog runs, its pid is the group's id.
    if (process.state() != QProcess::NotRunning && process.processId() > 0)
        ::kill(-pid_t(process.processId()), SIGKILL);
}

} // namespace core

#endif
