#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What /proc (on Windows: the system's process snapshot) tells about the processes of this
// machine, for tests that must show that a
// tunnel's processes are gone and that nothing else was touched.
struct ProcessEntry {
    qint64 pid = 0;
    qint64 parent = 0;
    qint64 group = 0;
    qint64 session = 0;
    char state = '?'; // 'Z' for a zombie: dead, only waiting to be reaped
    QString name;     // the command name (comm)
    QStringList arguments;
};

QList<ProcessEntry> listProcesses();

// Living (not zombie) processes named socat in the process group.
QList<qint64> livingSocatsInGroup(qint64 group);

// Living processes named socat with an argument containing the fragment.
QList<qint64> livingSocatsWith(const QString& fragment);

// The program file the process runs ("/" separators); empty when that cannot be read.
QString programOf(qint64 pid);

// True while the process exists and is not a zombie.
bool isAlive(qint64 pid);

// Ends the process at once (SIGKILL; on Windows TerminateProcess), as a crash or a kill would.
bool killProcess(qint64 pid);
