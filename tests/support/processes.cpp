/*
 * Takes a fresh list of the machine's processes on every call and filters it for socat by group or
 * by argument; single processes are also looked up, tested and killed by id. The platform branches
 * each supply the same functions, one from the Windows process API and one from /proc, and
 * livingSocatsWith at the end works on either. Results are snapshots: a listed process may have
 * ended by the time the caller uses its id.
 */
#include "support/processes.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <iterator>
#include <string>

namespace {

// The command line the process was started with, read from its process parameters (the
// system keeps no other copy), split as the C runtime splits it. Empty when the process
// cannot be read.
QStringList commandLineOf(DWORD pid) {
    using QueryProcess = NTSTATUS(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    // Looked up by name at run time and kept in a static, so the search is done once and later
    // calls reuse the pointer.
    static const auto query = reinterpret_cast<QueryProcess>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process || !query)
        return {};
    QStringList arguments;
    PROCESS_BASIC_INFORMATION basic = {};
    PEB peb = {};
    RTL_USER_PROCESS_PARAMETERS parameters = {};
    // Each step yields the address the next one needs: process block, then parameters, then
    // command line. These addresses belong to the other process, so they are read with
    // ReadProcessMemory and not dereferenced here.
    if (query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) == 0 &&
        ::ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, nullptr) &&
        ::ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters,
                            nullptr)) {
        // Length counts bytes and leaves out any terminator: 20 bytes make 10 characters, and the
        // wstring supplies its own closing null.
        std::wstring line(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
        // An empty line must not reach CommandLineToArgvW, which would answer with the path of the
        // calling program instead of an empty list.
        if (!line.empty() &&
            ::ReadProcessMemory(process, parameters.CommandLine.Buffer, line.data(),
                                parameters.CommandLine.Length, nullptr)) {
            int count = 0;
            if (LPWSTR* split = ::CommandLineToArgvW(line.c_str(), &count)) {
                for (int i = 0; i < count; ++i)
                    arguments.append(QString::fromWCharArray(split[i]));
                ::LocalFree(split);
            }
        }
    }
    ::CloseHandle(process);
    return arguments;
}

} // namespace

// Windows has no /proc: the system's snapshot of its processes gives the id, the parent and
// the program's name; the arguments are read from each process. A process "group" is taken
// as the process and its descendants, which is what a child's job holds.
QList<ProcessEntry> listProcesses() {
    QList<ProcessEntry> entries;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return entries;
    PROCESSENTRY32W process = {};
    // Process32FirstW fails unless the structure's size is set beforehand.
    process.dwSize = sizeof process;
    for (bool more = ::Process32FirstW(snapshot, &process); more;
         more = ::Process32NextW(snapshot, &process)) {
        ProcessEntry entry;
        entry.pid = process.th32ProcessID;
        entry.parent = process.th32ParentProcessID;
        // The snapshot has no such state, so a fixed one is set that passes the zombie test in
        // livingSocatsWith. Group and session keep their default of 0.
        entry.state = 'R';
        entry.name = QString::fromWCharArray(process.szExeFile);
        // Without the suffix "socat.exe" compares equal to the "socat" that the filters look for.
        if (entry.name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
            entry.name.chop(4);
        entry.arguments = commandLineOf(process.th32ProcessID);
        entries.append(entry);
    }
    ::CloseHandle(snapshot);
    return entries;
}

QList<qint64> livingSocatsInGroup(qint64 group) {
    const QList<ProcessEntry> entries = listProcesses();
    // A pid missing from the snapshot gives 0, which ends the walk below.
    auto parentOf = [&](qint64 pid) -> qint64 {
        for (const ProcessEntry& entry : entries) {
            if (entry.pid == pid)
                return entry.parent;
        }
        return 0;
    };
    QList<qint64> pids;
    for (const ProcessEntry& entry : entries) {
        if (entry.name != QLatin1String("socat"))
            continue;
        // Parent ids can be reused after a parent ends: a few steps up are enough here.
        qint64 pid = entry.pid;
        // Step 0 tests the process itself, so a socat that is the group's own root counts too. For
        // group 100 with a child 200 and its socat 300, the steps test 300, 200 and 100, and the
        // third one matches.
        for (int step = 0; step < 8 && pid != 0; ++step, pid = parentOf(pid)) {
            if (pid == group) {
                pids.append(entry.pid);
                break;
            }
        }
    }
    return pids;
}

bool isAlive(qint64 pid) {
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    // Being refused access still proves that the process exists; other errors are taken as gone.
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    // An ended process can still be opened while someone holds a handle to it, so opening it is
    // not enough and the exit code decides.
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}

QString programOf(qint64 pid) {
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return QString();
    wchar_t path[32768];
    // Goes in as the capacity of the buffer in characters and comes back as the length of the
    // path.
    DWORD size = DWORD(std::size(path));
    const bool known = ::QueryFullProcessImageNameW(process, 0, path, &size);
    ::CloseHandle(process);
    return known ? QDir::fromNativeSeparators(QString::fromWCharArray(path, int(size))) : QString();
}

bool killProcess(qint64 pid) {
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!process)
        return false;
    const bool ended = ::TerminateProcess(process, 1);
    ::CloseHandle(process);
    return ended;
}

#else

#include <csignal>

namespace {

QByteArray readProcFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool readEntry(qint64 pid, ProcessEntry& entry) {
    const QString base = QStringLiteral("/proc/%1/").arg(pid);
    const QByteArray stat = readProcFile(base + QStringLiteral("stat"));
    // "pid (comm) state ppid pgrp session ...": comm may hold blanks and parentheses.
    const qsizetype open = stat.indexOf('(');
    // The last parenthesis ends the name, even when the name holds some itself. From "42 (a) b) S
    // 1 42 42" the name is "a) b", and the fields after it start at "S".
    const qsizetype close = stat.lastIndexOf(')');
    // A process that ended before its file was read gives empty bytes and is refused here.
    if (open < 0 || close < open)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 4)
        return false;
    entry.pid = pid;
    entry.name = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
    entry.state = fields[0].isEmpty() ? '?' : fields[0][0];
    entry.parent = fields[1].toLongLong();
    entry.group = fields[2].toLongLong();
    entry.session = fields[3].toLongLong();
    entry.arguments.clear();
    QByteArray cmdline = readProcFile(base + QStringLiteral("cmdline"));
    // Arguments are each closed by a null byte; dropping the last one keeps split from adding an
    // empty argument at the end. An empty file, as a zombie has, is not split at all, since that
    // would yield one empty argument.
    if (cmdline.endsWith('\0'))
        cmdline.chop(1);
    if (!cmdline.isEmpty()) {
        for (const QByteArray& argument : cmdline.split('\0'))
            entry.arguments.append(QString::fromUtf8(argument));
    }
    return true;
}

} // namespace

QList<ProcessEntry> listProcesses() {
    QList<ProcessEntry> entries;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& name : names) {
        bool isNumber = false;
        const qint64 pid = name.toLongLong(&isNumber);
        ProcessEntry entry;
        // Skips entries such as "self" that are not process ids, and processes that end between
        // the listing and the reading.
        if (isNumber && readEntry(pid, entry))
            entries.append(entry);
    }
    return entries;
}

QList<qint64> livingSocatsInGroup(qint64 group) {
    QList<qint64> pids;
    for (const ProcessEntry& entry : listProcesses()) {
        if (entry.group == group && entry.state != 'Z' && entry.name == QLatin1String("socat"))
            pids.append(entry.pid);
    }
    return pids;
}

bool isAlive(qint64 pid) {
    ProcessEntry entry;
    return readEntry(pid, entry) && entry.state != 'Z';
}

QString programOf(qint64 pid) {
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

bool killProcess(qint64 pid) {
    // Success means the signal was sent. The process may remain as a zombie until its parent reaps
    // it, which isAlive counts as dead. The pid must be positive, as 0 and negative values address
    // groups.
    return ::kill(pid_t(pid), SIGKILL) == 0;
}

#endif

QList<qint64> livingSocatsWith(const QString& fragment) {
    QList<qint64> pids;
    for (const ProcessEntry& entry : listProcesses()) {
        if (entry.state == 'Z' || entry.name != QLatin1String("socat"))
            continue;
        for (const QString& argument : entry.arguments) {
            if (argument.contains(fragment)) {
                pids.append(entry.pid);
                // One match is enough, so a process with several matching arguments is listed
                // once.
                break;
            }
        }
    }
    return pids;
}
