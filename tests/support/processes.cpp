#include "support/processes.h"

#include <QDir>
#include <QFile>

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
    const qsizetype close = stat.lastIndexOf(')');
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

QList<qint64> livingSocatsWith(const QString& fragment) {
    QList<qint64> pids;
    for (const ProcessEntry& entry : listProcesses()) {
        if (entry.state == 'Z' || entry.name != QLatin1String("socat"))
            continue;
        for (const QString& argument : entry.arguments) {
            if (argument.contains(fragment)) {
                pids.append(entry.pid);
                break;
            }
        }
    }
    return pids;
}

bool isAlive(qint64 pid) {
    ProcessEntry entry;
    return readEntry(pid, entry) && entry.state != 'Z';
}
