// The send's text work on a 1 MB message with 1,000 flagged entries: header checks, chain
// arguments, flagged-word scan and outgoing copy. The flagged-word scan alone with 2,000
// entries of Latin letters and with 2,000 entries of ten CJK characters each, with its peak
// heap (every operator new of the scan: the automaton's tables; the text is not counted).
// "bench_send --write-fixtures DIR" writes the messages and entries as files, and
// "bench_send --scan ENTRIES MESSAGE" runs the scan over them as a whole process, for the
// side-by-side run of grep (compare_send.sh); "--read" reads them the same way and does not
// scan: the plain read the scan is set against.
#include "core/chainarguments.h"
#include "core/flaggedwords.h"
#include "core/headerchecks.h"
#include "core/outgoingcopy.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "support/oracles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Live and peak bytes of operator new, for the memory counters.
namespace {
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void* allocate(std::size_t size) {
    void* p = std::malloc(size + sizeof(std::max_align_t));
    if (!p)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = size;
    const std::size_t live = g_live += size;
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(p) + sizeof(std::max_align_t);
}

void release(void* p) noexcept {
    if (!p)
        return;
    char* block = static_cast<char*>(p) - sizeof(std::max_align_t);
    g_live -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}
} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace {

QString randomWord(QRandomGenerator& rng, int minLength, int maxLength) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString word;
    const int length = minLength + int(rng.bounded(maxLength - minLength + 1));
    for (int i = 0; i < length; ++i)
        word += QChar(letters[rng.bounded(52)]);
    return word;
}

// CJK ideographs from the first 5,000 of the block: about as many distinct characters as a
// real list of 2,000 Chinese words holds.
QString randomCjk(QRandomGenerator& rng, int length) {
    QString word;
    for (int i = 0; i < length; ++i)
        word += QChar(char16_t(0x4E00 + rng.bounded(5000)));
    return word;
}

// Flagged entries that do not occur in the message: the scan must read all of it.
QStringList makeEntries(int count) {
    QRandomGenerator rng(7);
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries << randomWord(rng, 9, 14) + QStringLiteral("zq");
    return entries;
}

QStringList makeCjkEntries(int count) {
    QRandomGenerator rng(17);
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries << randomCjk(rng, 10);
    return entries;
}

const QString kHeader = QStringLiteral("From: someone <a@example.org>\nTo: b@example.com\n"
                                       "Chain: *,*,*;copies=2;\nSubject: benchmark\n\n");

QString makeMessage(qsizetype size) {
    QRandomGenerator rng(11);
    QString text = kHeader;
    text.reserve(size + 100);
    while (text.size() < size) {
        QString line;
        while (line.size() < 70)
            line += randomWord(rng, 2, 10) + u' ';
        text += line + u'\n';
    }
    return text;
}

// Sentences of the same ideographs, with punctuation and line breaks.
QString makeCjkMessage(qsizetype size) {
    QRandomGenerator rng(13);
    QString text = kHeader;
    text.reserve(size + 100);
    while (text.size() < size) {
        QString line;
        while (line.size() < 34)
            line += randomCjk(rng, 4 + int(rng.bounded(12))) + QChar(u'\x3002');
        text += line + u'\n';
    }
    return text;
}

constexpr qsizetype kOneMB = 1024 * 1024;

const QString& message() {
    static const QString m = makeMessage(kOneMB);
    return m;
}

const QString& cjkMessage() {
    static const QString m = makeCjkMessage(kOneMB);
    return m;
}

const QStringList& entryLines() {
    static const QStringList e = makeEntries(1000);
    return e;
}

void BM_SendTextWork(benchmark::State& state) {
    const QString& text = message();
    const QStringList& warningLines = entryLines();
    for (auto _ : state) {
        const QStringList lines = core::splitLines(text);
        QString failure = core::missingHeadersFailure(text);
        if (failure.isEmpty())
            failure = oracle::emptyHeaderFailure(lines);
        const qsizetype chain = oracle::headerChainLine(lines);
        const QString args = core::chainArguments(lines[chain]);
        const QStringList matches =
            core::matchingFlaggedEntries(text, core::flaggedEntries(warningLines));
        const QStringList copy = oracle::outgoingCopy(lines);
        benchmark::DoNotOptimize(failure);
        benchmark::DoNotOptimize(args);
        benchmark::DoNotOptimize(matches);
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_SendTextWork)->Unit(benchmark::kMillisecond);

// One scan timed; its peak heap measured once beside the loop.
void scanBenchmark(benchmark::State& state, const QString& text, const QStringList& entries) {
    const std::size_t before = g_live.load();
    g_peak = before;
    benchmark::DoNotOptimize(core::matchingFlaggedEntries(text, entries));
    const double peakBytes = double(g_peak.load() - before);
    for (auto _ : state)
        benchmark::DoNotOptimize(core::matchingFlaggedEntries(text, entries));
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["peak_heap_MB"] = peakBytes / double(kOneMB);
}

void BM_FlaggedScanAscii(benchmark::State& state) {
    scanBenchmark(state, message(), makeEntries(int(state.range(0))));
}
BENCHMARK(BM_FlaggedScanAscii)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_FlaggedScanCjk(benchmark::State& state) {
    scanBenchmark(state, cjkMessage(), makeCjkEntries(int(state.range(0))));
}
BENCHMARK(BM_FlaggedScanCjk)->Arg(2000)->Unit(benchmark::kMillisecond);

void writeFile(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(path));
}

void writeFixtures(const QString& folder) {
    writeFile(folder + QStringLiteral("/message.txt"), message());
    writeFile(folder + QStringLiteral("/message10.txt"), makeMessage(10 * kOneMB));
    writeFile(folder + QStringLiteral("/entries.txt"), entryLines().join(u'\n') + u'\n');
    writeFile(folder + QStringLiteral("/message-cjk.txt"), cjkMessage());
    writeFile(folder + QStringLiteral("/message10-cjk.txt"), makeCjkMessage(10 * kOneMB));
    writeFile(folder + QStringLiteral("/entries-cjk.txt"),
              makeCjkEntries(2000).join(u'\n') + u'\n');
}

// What the send does with the two files: read both whole, take the entries, scan the text;
// prints the matching entries. With scan false, the same reading alone: the plain read the
// scan is measured against.
int scanFiles(const char* entriesPath, const char* messagePath, bool scan = true) {
    try {
        const QStringList entries =
            core::flaggedEntries(core::readDataFileLines(QString::fromLocal8Bit(entriesPath)));
        const QString text = core::readTextFile(QString::fromLocal8Bit(messagePath));
        if (!scan) {
            std::printf("%lld entries, %lld characters\n", qlonglong(entries.size()),
                        qlonglong(text.size()));
            return 0;
        }
        for (const QString& m : core::matchingFlaggedEntries(text, entries))
            std::puts(m.toUtf8().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-fixtures") == 0) {
        writeFixtures(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--scan") == 0)
        return scanFiles(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--read") == 0)
        return scanFiles(argv[2], argv[3], false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
