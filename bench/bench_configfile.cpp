// Setting one line of "pelm.cfg": one pass over the bytes, so a file twice as long takes
// twice as long (10,000 and 20,000 lines, the key on the last line, spaces around every
// "=" left as they are).
#include "core/configfile.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QStringList configLines(int count) {
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count - 1; ++i)
        lines.append(i % 10 == 0 ? QStringLiteral("# SMTPPort note %1 = see below").arg(i)
                                 : QStringLiteral("Setting%1  =  value %1").arg(i));
    lines.append(QStringLiteral("SMTPPort = 25"));
    return lines;
}

void BM_WithConfigLine(benchmark::State& state) {
    const QByteArray file = configLines(int(state.range(0))).join(QStringLiteral("\r\n")).toUtf8();
    for (auto _ : state) {
        QByteArray result = core::withConfigLines(
            file, {{QStringLiteral("SMTPPort"), QStringLiteral("SMTPPort=2345")}});
        benchmark::DoNotOptimize(result);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WithConfigLine)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The whole routine with the file read and written (atomically).
void BM_SetConfigLineInFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pelm.cfg"));
    const QByteArray original =
        configLines(int(state.range(0))).join(QStringLiteral("\r\n")).toUtf8();
    for (auto _ : state) {
        // Every round starts from the original file again.
        state.PauseTiming();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(original) != original.size()) {
            state.SkipWithError("cannot write the configuration file");
            return;
        }
        file.close();
        state.ResumeTiming();
        core::setConfigLines(path, {{QStringLiteral("SMTPPort"), QStringLiteral("SMTPPort=2345")}});
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SetConfigLineInFile)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
