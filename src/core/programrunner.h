#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// The one runner for outside programs that the client waits for.
namespace core {

// A bare program name resolved to a full path: first in the program folder (or in its
// sub-folder subFolder, written with "/"), then on PATH, with the platform's executable
// suffix. Whatever lies in the program folder under that name is the program, even when it
// cannot run (starting it then reports why). Empty when it is found nowhere.
QString findProgram(const QString& bareName, const QString& subFolder = QString());

// How a run ended.
struct ProgramEnd {
    enum Kind { Exited, Signalled, Stopped };
    Kind kind = Exited;
    int code = 0; // the exit code, or the signal (Windows: the exception status) that ended it
    bool succeeded() const { return kind == Exited && code == 0; }
};

// One run of a program that the client waits for. The program runs in a process group of its
// own under the watchdog (core/processgroup.h), so that neither it nor anything it forks
// outlives the client, and stop() can end all of it.
class ProgramRun {
public:
    // commandLine is only the record shown in errors.
    ProgramRun(const QString& program, const QStringList& arguments, const QString& workingFolder,
               const QString& commandLine);
    ~ProgramRun(); // ends the group if it still runs
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Receives the standard output piece by piece as it comes (a pipe's worth at most), so
    // that a program printing hundreds of megabytes never needs them in memory at once.
    // Standard error and input are not used.
    std::function<void(QByteArrayView)> onOutput;

    // Starts the program and waits for its end while the caller's event loop keeps running
    // (the window repaints; input is the caller's business). Throws core::Failure naming the
    // command line and the reason when it cannot start.
    ProgramEnd exec();

    // Ends the run: TERM to the whole group, SIGKILL after kStopGraceMs if anything is left.
    // exec() then returns Stopped. Does nothing when the program is not running.
    void stop();

    // How long a stopped program may take to go before its group is killed.
    static constexpr int kStopGraceMs = 2000;

private:
    QString m_program;
    QStringList m_arguments;
    QString m_workingFolder;
    QString m_commandLine;
    QProcess* m_process = nullptr;
    bool m_stopRequested = false;
};

// One line saying how a run that did not succeed ended, for the report.
QString describeEnd(const ProgramEnd& end);

#ifdef Q_OS_WIN
// A Windows exit status that means a crash, as "0xC0000005, access violation".
QString windowsStatusText(quint32 status);
#endif

} // namespace core
