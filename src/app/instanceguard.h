#pragma once

#include <QString>

// The single-instance guard, run before any window is made or any file is touched.

// The file name of the running executable without folder (and, on Windows, extension).
QString applicationTitle();

// The refusal text: the title upper-cased (letters a to z only) between the brackets.
QString instanceRefusalText(const QString& title);

// The lock file of the title in the per-user runtime folder.
QString instanceLockPath(const QString& title);

// What became of the lock of a title.
enum class InstanceLockState { Taken, HeldByAnother, Failed };

// Takes the lock of the title and keeps it until the process ends. HeldByAnother when a
// running process holds it (a lock of an ended one is taken over); Failed, with what failed,
// the path and the system's reason in problem, when the lock file cannot be made.
InstanceLockState lockSingleInstance(const QString& title, QString* problem = nullptr);

// The lock file in the program folder itself ("pelmclient.lock"): copies started with other
// runtime folders (a desktop session and a terminal) or under other names must not both run
// on one folder, where each would rewrite the route of the other.
QString folderLockPath(const QString& folder);

// Takes the program folder's lock and keeps it until the process ends, with the same
// handling of a stale lock. Failed when the folder cannot hold it: a folder that cannot be
// written is one no copy can change, and the start goes on.
InstanceLockState lockProgramFolder(const QString& folder, QString* problem = nullptr);

// The guard: takes the lock of the application title, then that of the program folder. When that
// fails it shows why in the platform's plain message dialog, sets the exit code (0 for a second
// copy refused, 1 for a lock that cannot be made) and answers false: the process must then end.
bool guardSingleInstance(int* exitCode, const QString& folder = QString());
