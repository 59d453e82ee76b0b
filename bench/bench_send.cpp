// The send's text work on a 1 MB message with 1,000 flagged entries: header checks, chain
// arguments, flagged-word scan and outgoing copy.
// "bench_send --write-fixtures DIR" writes the same message and entries as files for the
// side-by-side run of grep (compare_send.sh).
#include "core/sendrules.h"
#include "core/textlines.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

QString randomWord(QRandomGenerator& rng, int minLength, int maxLength) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString word;
    const int length = minLength + int(rng.bounded(maxLength - minLength + 1));
    for (int i = 0; i < length; ++i)
        word += QChar(letters[rng.bounded(52)]);
    return word;
}

// Flagged entries that do not occur in the message: the scan must read all of it.
QStringList makeEntries() {
    QRandomGenerator rng(7);
    QStringList entries;
    for (int i = 0; i < 1000; ++i)
        entries << randomWord(rng, 9, 14) + QStringLiteral("zq");
    return entries;
}

QString makeMessage() {
    QRandomGenerator rng(11);
    QString text = QStringLiteral("From: someone <a@example.org>\nTo: b@example.com\n"
                                  "Chain: *,*,*;copies=2;\nSubject: benchmark\n\n");
    while (text.size() < 1024 * 1024) {
        QString line;
        while (line.size() < 70)
            line += randomWord(rng, 2, 10) + u' ';
        text += line + u'\n';
    }
    return text;
}

const QString& message() {
    static const QString m = makeMessage();
    return m;
}

const QStringList& entryLines() {
    static const QStringList e = makeEntries();
    return e;
}

void BM_SendTextWork(benchmark::State& state) {
    const QString& text = message();
    const QStringList& warningLines = entryLines();
    for (auto _ : state) {
        const QStringList lines = core::splitLines(text);
        QString failure = core::missingHeadersFailure(text);
        if (failure.isEmpty())
            failure = core::emptyHeaderFailure(lines);
        const qsizetype chain = core::headerChainLine(lines);
        const QString args = core::chainArguments(lines[chain]);
        const QStringList matches =
            core::matchingFlaggedEntries(text, core::flaggedEntries(warningLines));
        const QStringList copy = core::outgoingCopy(lines);
        benchmark::DoNotOptimize(failure);
        benchmark::DoNotOptimize(args);
        benchmark::DoNotOptimize(matches);
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_SendTextWork)->Unit(benchmark::kMillisecond);

void BM_FlaggedScanOnly(benchmark::State& state) {
    const QStringList entries = core::flaggedEntries(entryLines());
    for (auto _ : state)
        benchmark::DoNotOptimize(core::matchingFlaggedEntries(message(), entries));
    state.SetBytesProcessed(state.iterations() * message().size());
}
BENCHMARK(BM_FlaggedScanOnly)->Unit(benchmark::kMillisecond);

void writeFixtures(const QString& folder) {
    QFile m(folder + QStringLiteral("/message.txt"));
    QFile e(folder + QStringLiteral("/entries.txt"));
    if (!m.open(QIODevice::WriteOnly) || !e.open(QIODevice::WriteOnly))
        qFatal("cannot write the fixtures");
    m.write(message().toUtf8());
    e.write(entryLines().join(u'\n').toUtf8() + '\n');
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-fixtures") == 0) {
        writeFixtures(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
