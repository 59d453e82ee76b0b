#include "core/programrunner.h"

#include "core/errors.h"
#include "core/programfolder.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace core {

QString findProgram(const QString& bareName, const QString& subFolder) {
    const QString name = executableName(bareName);
    const QFileInfo local(programPath(subFolder.isEmpty() ? name : subFolder + u'/' + name));
    if (local.isFile() && local.isExecutable())
        return local.absoluteFilePath();
    return QStandardPaths::findExecutable(name);
}

ProgramOutput runProgram(const QString& program, const QStringList& arguments,
                         const QString& workingFolder, const QString& commandLine,
                         const std::function<void(QByteArrayView)>& onDropped, qsizetype cap) {
    ProgramOutput result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    QEventLoop loop;
    QByteArray recent; // the last bytes read, carried over into the next dropped piece
    auto drain = [&] {
        const QByteArray chunk = process.readAllStandardOutput();
        if (chunk.isEmpty())
            return;
        const qsizetype room = cap - result.output.size();
        if (chunk.size() > room) {
            result.output.append(chunk.constData(), room);
            result.truncated = true;
            if (onDropped)
                onDropped(recent + chunk.mid(room));
        } else {
            result.output.append(chunk);
        }
        recent = (recent + chunk).right(kDroppedOverlap);
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, drain);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });

    process.start(QIODevice::ReadOnly);
    if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart)
        loop.exec();
    if (process.error() == QProcess::FailedToStart)
        throw Failure(
            QStringLiteral("Cannot run \"%1\": %2").arg(commandLine, process.errorString()));
    drain();
    return result;
}

} // namespace core
