// The archive: appending one entry costs the same for an empty and a 100 MB archive, and
// opening the viewer on a 50 MB archive costs what it costs on a 2 MB one.
// "bench_archive --scrub FILE" scrubs a file, for the side-by-side run of shred
// (compare_scrub.sh); "bench_archive --write FILE MB" writes a file of that size.
#include "core/archive.h"
#include "core/programfolder.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

bool writeFile(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray line = QByteArray(78, 'm') + "\r\n";
    QByteArray block;
    while (block.size() < 1024 * 1024)
        block += line;
    for (qint64 left = bytes; left > 0; left -= block.size())
        if (file.write(block.constData(), qMin<qint64>(left, block.size())) < 0)
            return false;
    return true;
}

void BM_AppendEntry(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SentMessages.txt"));
    if (!writeFile(path, state.range(0) * 1024 * 1024)) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    const QString message =
        QString(QStringLiteral("To: a@example.org\nSubject: s\n\n") + QString(70, u'x') + u'\n')
            .repeated(20);
    const QDateTime when = QDateTime::currentDateTime();
    const core::DateTimeSeparators separators;
    for (auto _ : state)
        core::appendArchiveEntry(path, message, when, separators);
}
BENCHMARK(BM_AppendEntry)->Arg(0)->Arg(100)->ArgName("archiveMB")->Unit(benchmark::kMicrosecond);

// "Sent": the archive read for the viewer and put into a text area of the viewer's kind;
// the second argument 1 shows the whole archive, as the viewer did before it had a limit.
void BM_OpenViewer(benchmark::State& state) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("System"));
    core::setProgramFolder(dir.path());
    if (!writeFile(core::archivePath(), state.range(0) * 1024 * 1024)) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    QPlainTextEdit viewer;
    viewer.setLineWrapMode(QPlainTextEdit::NoWrap);
    for (auto _ : state) {
        viewer.setPlainText(core::readArchiveForViewer(
            state.range(1) ? std::numeric_limits<qint64>::max() / 2 : core::kArchiveViewLimit));
        benchmark::DoNotOptimize(viewer.document()->blockCount());
    }
    core::setProgramFolder(QString());
}
BENCHMARK(BM_OpenViewer)
    ->Args({2, 0})
    ->Args({50, 0})
    ->Args({50, 1})
    ->ArgNames({"archiveMB", "whole"})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--scrub") == 0) {
        try {
            core::scrubFile(QString::fromLocal8Bit(argv[2]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0)
        return writeFile(QString::fromLocal8Bit(argv[2]), qint64(std::atoi(argv[3])) << 20) ? 0 : 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the viewer benchmark needs a text area
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
