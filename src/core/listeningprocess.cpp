#include "core/listeningprocess.h"

#ifdef Q_OS_WIN

#include <QList>
#include <QSet>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>
#include <tlhelp32.h>
#include <windows.h>

// Windows names the process that owns each listening socket in its TCP tables.
namespace core {

namespace {

// The owners of the sockets listening on the port in the table of one address family; false
// when the table cannot be read. An owner 0 (the idle process, which holds no socket) is
// one the system does not know, as under wine.
template <typename Table> bool listeningOwners(ULONG family, int port, QSet<qint64>& owners) {
    QByteArray buffer;
    DWORD size = 0;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    // The table can grow between the call that sizes it and the one that fills it.
    for (int attempt = 0; attempt < 5 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        buffer.resize(qsizetype(size));
        result = ::GetExtendedTcpTable(size ? buffer.data() : nullptr, &size, FALSE, family,
                                       TCP_TABLE_OWNER_PID_LISTENER, 0);
    }
    if (result != NO_ERROR)
        return false;
    const auto* table = reinterpret_cast<const Table*>(buffer.constData());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        // The port is in network order in the low two bytes.
        if (::ntohs(u_short(table->table[i].dwLocalPort)) == port)
            owners.insert(table->table[i].dwOwningPid);
    }
    return true;
}

// The process and those it started, as far as the system's snapshot shows their parents.
QSet<qint64> processTree(qint64 root) {
    QList<QPair<qint64, qint64>> parents; // (process, parent)
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
        PROCESSENTRY32W entry = {};
        entry.dwSize = sizeof entry;
        for (bool more = ::Process32FirstW(snapshot, &entry); more;
             more = ::Process32NextW(snapshot, &entry))
            parents.append({entry.th32ProcessID, entry.th32ParentProcessID});
        ::CloseHandle(snapshot);
    }
    QSet<qint64> tree{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [process, parent] : std::as_const(parents)) {
            if (process != parent && tree.contains(parent) && !tree.contains(process)) {
                tree.insert(process);
                grew = true;
            }
        }
    }
    return tree;
}

} // namespace

std::optional<bool> portListenedByGroup(int port, qint64 groupId) {
    QSet<qint64> owners;
    const bool ipv4 = listeningOwners<MIB_TCPTABLE_OWNER_PID>(AF_INET, port, owners);
    const bool ipv6 = listeningOwners<MIB_TCP6TABLE_OWNER_PID>(AF_INET6, port, owners);
    if (!ipv4 && !ipv6)
        return std::nullopt;
    if (owners.isEmpty())
        return false;
    if (owners.contains(0))
        return std::nullopt;
    const QSet<qint64> ours = processTree(groupId);
    for (qint64 owner : std::as_const(owners)) {
        if (!ours.contains(owner))
            return false;
    }
    return true;
}

} // namespace core

#else

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>

namespace core {

namespace {

// The inodes of the listening sockets on the port in one of the kernel's tables
// ("/proc/net/tcp", "/proc/net/tcp6"): "sl local rem st ... uid timeout inode ...", the
// local address as hex "ADDR:PORT", state 0A for listening. False when it cannot be read.
bool listeningInodes(const QString& table, int port, QSet<QByteArray>& inodes) {
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 10 || fields[3] != "0A")
            continue;
        const qsizetype colon = fields[1].lastIndexOf(':');
        bool ok = false;
        if (colon < 0 || fields[1].mid(colon + 1).toInt(&ok, 16) != port || !ok)
            continue;
        inodes.insert(fields[9]);
    }
    return true;
}

// The process group in "/proc/<pid>/stat": the fifth field, counted after the name in
// parentheses (which may hold blanks and parentheses itself).
qint64 processGroupOf(const QString& pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 2 ? fields[2].toLongLong() : -1;
}

} // namespace

std::optional<bool> portListenedByGroup(int port, qint64 groupId) {
    QSet<QByteArray> inodes;
    const bool ipv4 = listeningInodes(QStringLiteral("/proc/net/tcp"), port, inodes);
    const bool ipv6 = listeningInodes(QStringLiteral("/proc/net/tcp6"), port, inodes);
    if (!ipv4 && !ipv6)
        return std::nullopt;
    if (inodes.isEmpty())
        return false;
    QSet<QByteArray> ours;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : pids) {
        if (pid.isEmpty() || !pid[0].isDigit() || processGroupOf(pid) != groupId)
            continue;
        const QString fdFolder = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString& fd : QDir(fdFolder).entryList(QDir::Files | QDir::System)) {
            // The link reads "socket:[<inode>]"; Qt hands it back as a path in the folder.
            const QString target = QFile::symLinkTarget(fdFolder + u'/' + fd);
            const qsizetype at = target.lastIndexOf(u"socket:[");
            if (at >= 0 && target.endsWith(u']'))
                ours.insert(target.mid(at + 8, target.size() - at - 9).toLatin1());
        }
    }
    for (const QByteArray& inode : std::as_const(inodes)) {
        if (!ours.contains(inode))
            return false;
    }
    return true;
}

} // namespace core

#endif
