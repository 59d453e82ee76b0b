// Margin wrapping: a 10 MB body at margin 68, and the join of split angle-bracket tokens at
// 100,000 and 200,000 tokens (the time must double, not quadruple).
// "bench_wrap --generate FILE" writes the 10 MB body; "bench_wrap --wrap IN OUT MARGIN"
// wraps every line of a file the way the send does, a block at a time, and
// "bench_wrap --send IN OUT MARGIN" does what a send does with the message's text: the text
// whole in memory, its outgoing copy wrapped while it is written (to OUT, not synced, as fold
// writes), for the side-by-side run of fold (compare_wrap.sh).
#include "core/outgoingcopy.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "core/wrap.h"
#include "support/oracles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr qsizetype kBodyBytes = 10 * 1024 * 1024;

// Paragraphs of words as typed: most lines longer than the margin, some short, some empty.
QString makeBody() {
    QRandomGenerator rng(68);
    QString text;
    text.reserve(kBodyBytes + 1024);
    while (text.size() < kBodyBytes) {
        const int lineLength = int(rng.bounded(400));
        qsizetype start = text.size();
        while (text.size() - start < lineLength) {
            const int wordLength = 1 + int(rng.bounded(10));
            for (int i = 0; i < wordLength; ++i)
                text += QChar(u'a' + char16_t(rng.bounded(26)));
            text += u' ';
        }
        text += u'\n';
    }
    return text;
}

const QStringList& bodyLines() {
    static const QStringList lines = [] {
        QStringList l{QStringLiteral("To: someone@example.org"), QStringLiteral("Subject: bench"),
                      QString()};
        l += core::splitLines(makeBody());
        return l;
    }();
    return lines;
}

void BM_WrapBody10MB(benchmark::State& state) {
    const QStringList& lines = bodyLines();
    for (auto _ : state)
        benchmark::DoNotOptimize(oracle::wrapMessageLines(lines, 68));
    state.SetBytesProcessed(state.iterations() * kBodyBytes);
}
BENCHMARK(BM_WrapBody10MB)->Unit(benchmark::kMillisecond);

// Independent links cut in two by the wrap, with a line of text between them.
void BM_JoinSplitTokens(benchmark::State& state) {
    QStringList lines;
    for (int64_t i = 0; i < state.range(0); ++i) {
        lines << QStringLiteral("<https://example.org/a/long/path/") + QString::number(i)
              << QStringLiteral("/index.html>") << QStringLiteral("and some more text");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(oracle::joinSplitTokens(lines));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JoinSplitTokens)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The worst case of the rescanning rule: every join makes the line before it joinable.
void BM_JoinNestedTokens(benchmark::State& state) {
    QStringList lines;
    for (int64_t i = 0; i < state.range(0); ++i)
        lines << QStringLiteral("<part") + QString::number(i);
    lines << QStringLiteral("end>");
    for (auto _ : state)
        benchmark::DoNotOptimize(oracle::joinSplitTokens(lines));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JoinNestedTokens)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

int generate(const char* path) {
    QFile out(QString::fromLocal8Bit(path));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(makeBody().toUtf8());
    return 0;
}

// A filter like fold: reads the file in blocks, wraps every line on its own and writes the
// lines with LF, so that the figure shows the wrap rather than memory for whole copies.
int wrapFile(const char* in, const char* out, int margin) {
    QFile input(QString::fromLocal8Bit(in));
    QFile output(QString::fromLocal8Bit(out));
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly))
        return 1;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QStringEncoder encoder(QStringEncoder::Utf8);
    QString pending;
    QString wrapped;
    QByteArray block(1 << 16, Qt::Uninitialized);
    QByteArray bytes;
    std::vector<qsizetype> breaks;
    for (;;) {
        const qint64 n = input.read(block.data(), block.size());
        if (n < 0)
            return 1;
        // Buffers are reused: fresh blocks of memory for every read would cost more than
        // the wrap.
        const qsizetype kept = pending.size();
        pending.resize(kept + decoder.requiredSpace(n));
        QChar* decodedEnd =
            decoder.appendToBuffer(pending.data() + kept, QByteArrayView(block.constData(), n));
        pending.resize(decodedEnd - pending.constData());
        // Whole lines only; the rest waits for the next block.
        const qsizetype cut = n == 0 ? pending.size() : pending.lastIndexOf(u'\n') + 1;
        wrapped.resize(0);
        for (const QString& line :
             core::splitLines(QString::fromRawData(pending.constData(), cut))) {
            core::wrapBreaks(line, margin, breaks);
            const QStringView prefix = core::carriedPrefix(line, margin);
            qsizetype from = 0;
            for (const qsizetype to : breaks) {
                wrapped += QStringView(line).mid(from, to - from);
                wrapped += u'\n';
                wrapped += prefix;
                from = to;
            }
            wrapped += QStringView(line).mid(from);
            wrapped += u'\n';
        }
        // Moved by hand: remove() would only advance the start and let the buffer creep.
        const qsizetype rest = pending.size() - cut;
        std::copy(pending.constData() + cut, pending.constData() + cut + rest, pending.data());
        pending.resize(rest);
        bytes.resize(encoder.requiredSpace(wrapped.size()));
        const char* end = encoder.appendToBuffer(bytes.data(), wrapped);
        if (output.write(bytes.constData(), end - bytes.constData()) < 0)
            return 1;
        if (n == 0)
            return 0;
    }
}

int sendWrap(const char* in, const char* out, int margin) {
    try {
        core::OutgoingCopy copy(core::readTextFile(QString::fromLocal8Bit(in)));
        copy.wrapAt(margin);
        QFile output(QString::fromLocal8Bit(out));
        return output.open(QIODevice::WriteOnly) && copy.writeTo(output) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}

} // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // glibc raises its mmap and trim thresholds after a large block is freed, so whether a
    // run gets its memory from pages kept by an earlier run or from fresh pages (a page fault
    // each) would depend on what ran before. Fixed thresholds keep the freed pages for the
    // next run, alone or after others: the figures show the join, not the page faults.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
    if (argc == 3 && std::strcmp(argv[1], "--generate") == 0)
        return generate(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "--wrap") == 0)
        return wrapFile(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 5 && std::strcmp(argv[1], "--send") == 0)
        return sendWrap(argv[2], argv[3], std::atoi(argv[4]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
