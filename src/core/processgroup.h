#pragma once

#include <QString>
#include <QStringList>

class QProcess;

// Outside programs that must never outlive the client: each runs in a session and process
// group of its own, under a small watchdog shell that ends the whole group (the program and
// every child it forked) as soon as its standard input closes: when the client asks, and
// also when the client dies, however it dies (kill -9 included). Nothing outside the group is
// ever signalled. Used for the tunnels and for the remailer.
namespace core {

// Sets the process up to run program with the arguments (each passed on as it is, never
// read as shell text) under the watchdog. The caller starts it. The watchdog ends with the
// program and passes its exit code on; a program ended by signal N ends it with 128 + N, as
// shells report it.
void runUnderWatchdog(QProcess& process, const QString& program, const QStringList& arguments);

// Asks the watchdog to end the group: closes its pipe; it sends TERM to the group. On
// Windows the program gets a console break event; false when that could not be sent (the
// program shares no console with the client, as under a client with windows only): then
// only killGroup ends it.
bool askGroupToEnd(QProcess& process);

// Ends the group by force (SIGKILL), for a program that ignores TERM.
void killGroup(QProcess& process);

} // namespace core
