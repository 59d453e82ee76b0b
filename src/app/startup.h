#pragma once

#include <QString>

// The single-instance guard, run before any window is made or any file is touched.

// The file name of the running executable without folder (and, on Windows, extension).
QString applicationTitle();

// The refusal text: the title upper-cased (letters a to z only) between the brackets.
QString instanceRefusalText(const QString& title);

// The lock file of the title in the per-user runtime folder.
QString instanceLockPath(const QString& title);

// Takes the lock of the title and keeps it until the process ends. False when another
// living process holds it, when it is not free within 100 ms, or when it cannot be made.
bool lockSingleInstance(const QString& title);

// The guard: takes the lock of the application title, or shows the refusal in the
// platform's plain message dialog and answers false (the process must then end).
bool guardSingleInstance();

// The whole program, from the command line to the end of the event loop.
int runProgram(int argc, char* argv[]);
