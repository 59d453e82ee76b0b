// The caret read-out on a 1 MB text with word wrap on: per call once the text is laid out,
// and the first call after an edit at the top (everything below is laid out again).
#include "app/memolinecol.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QPlainTextEdit* g_memo = nullptr;

void fillMemo() {
    QString text;
    for (int i = 0; text.size() < (1 << 20); ++i)
        text += QStringLiteral("Paragraph %1: ").arg(i) +
                QStringLiteral("several words that wrap over display lines ").repeated(6) + u'\n';
    g_memo->setPlainText(text);
    g_memo->moveCursor(QTextCursor::End);
}

void BM_GetMemoLineCol(benchmark::State& state) {
    fillMemo();
    GetMemoLineCol(g_memo); // lays the text out once
    for (auto _ : state) {
        MemoLineCol at = GetMemoLineCol(g_memo);
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_GetMemoLineCol)->Unit(benchmark::kNanosecond);

void BM_GetMemoLineColAfterEditAtTop(benchmark::State& state) {
    fillMemo();
    GetMemoLineCol(g_memo);
    for (auto _ : state) {
        state.PauseTiming();
        QTextCursor top(g_memo->document());
        top.insertText(QStringLiteral("x"));
        state.ResumeTiming();
        MemoLineCol at = GetMemoLineCol(g_memo);
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_GetMemoLineColAfterEditAtTop)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto memo = std::make_unique<QPlainTextEdit>();
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->resize(943, 498);
    memo->show();
    QApplication::processEvents();
    g_memo = memo.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
