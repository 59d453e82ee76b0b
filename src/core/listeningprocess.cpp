#include "core/listeningprocess.h"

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
