// "Re: Format" text work: a 1 MB article under 100 conversion pairs (90 replacing, 10
// deleting), header block, quoted body and the cleaned template.
#include "core/reply.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// The size is checked against QString's length in UTF-16 units; the text is all ASCII, so that
// equals its length in UTF-8 bytes.
QString article(qsizetype bytes) {
    QString text = QStringLiteral("Path: news.example!not-for-mail\r\n"
                                  "From: Ann <ann@example.org>\r\n"
                                  "Newsgroups: alt.test,alt.misc\r\n"
                                  "Subject: A long article\r\n"
                                  "Message-ID: <1@example.org>\r\n"
                                  "References: <0@example.org>\r\n"
                                  "Date: Mon, 1 Jan 2024 10:00:00 +0000\r\n"
                                  "\r\n");
    // The length is tested before each append, so the text ends on a whole line and may run past
    // the target by less than one line.
    for (int i = 0; text.size() < bytes; ++i) {
        // Only multiples of 50 get here, so i % 90 takes just nine values, the tens from 0 to 80:
        // i = 50 gives term50, i = 100 gives term10.
        if (i % 50 == 0)
            text +=
                QStringLiteral("> > quoted reply line %1 with term%2 in it\r\n").arg(i).arg(i % 90);
        else
            text += QStringLiteral("Body line %1 of the article, some words to fill it up to "
                                   "a width.\r\n")
                        .arg(i);
    }
    return text;
}

QStringList pairs() {
    QStringList lines = {QStringLiteral("# 100 pairs")};
    for (int i = 0; i < 90; ++i)
        lines.append(QStringLiteral("term%1 ;word%1 ").arg(i));
    // No article line holds "X-Junk-", so these ten are searched for without a hit.
    for (int i = 0; i < 10; ++i)
        lines.append(QStringLiteral("X-Junk-%1: ;DELETESTRING").arg(i));
    return lines;
}

void BM_ReplyLines(benchmark::State& state) {
    // The inputs are built before the loop, which keeps their cost out of the timing.
    const QString copied = article(state.range(0));
    const QStringList conversion = pairs();
    const QStringList templ = {QStringLiteral("From: me"), QStringLiteral("Newsgroups: "),
                               QStringLiteral("Chain: *,*,*;copies=1;"),
                               QStringLiteral("Subject: "), QStringLiteral("To: m2n@example.net")};
    for (auto _ : state) {
        QStringList result = core::replyLines(templ, copied, conversion);
        benchmark::DoNotOptimize(result);
    }
    // Counts the requested size, not the slightly longer text.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReplyLines)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
