// A keypress in a 1 MB message while spell checking is on:
//  - BM_KeypressSpellingOn: the main window's Memo1, checking on, with everything the window
//    runs per key (the caret read-out among them);
//  - BM_KeypressSpellingOff: the same with checking off, for reference;
//  - BM_KeypressBareTextArea: a bare QPlainTextEdit of the same size, font and word wrap.
// Aim: the first at most 1.3 times the last. Only the line typed in is checked again.
#include "mainwindowbench.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Headers, an empty line, then a megabyte of lines of English words, one in twenty misspelt.
QString megabyteMessage() {
    static const char* const words[] = {"the",    "message", "would", "reach",  "every",
                                        "reader", "through", "three", "hops",   "and",
                                        "nobody", "could",   "tell",  "where",  "it",
                                        "came",   "from",    "teh",   "mesage", "recieve"};
    QRandomGenerator rng(23);
    QString text = QStringLiteral("To: a@example.org\nChain: *,*;\nSubject: s\n\n");
    while (text.size() < 1024 * 1024) {
        const int count = 4 + int(rng.bounded(10));
        for (int i = 0; i < count; ++i) {
            const int pick = rng.bounded(20) == 0 ? 17 + int(rng.bounded(3)) : int(rng.bounded(17));
            text += QLatin1String(words[pick]);
            text += u' ';
        }
        text += u'\n';
    }
    return text;
}

void send(QWidget* to, QEvent::Type type) {
    QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(to, &event);
}

void typeInto(benchmark::State& state, QPlainTextEdit* area) {
    area->setPlainText(megabyteMessage());
    QTextCursor middle(area->document());
    middle.setPosition(area->document()->characterCount() / 2);
    area->setTextCursor(middle);
    area->setFocus();
    area->viewport()->repaint();
    QApplication::processEvents();
    for (auto _ : state) {
        send(area, QEvent::KeyPress);
        send(area, QEvent::KeyRelease);
        area->viewport()->repaint();
        QApplication::processEvents();
    }
    area->setPlainText(QString());
}

void BM_KeypressSpellingOn(benchmark::State& state) {
    control<QAction>(Form1, "SpellCheck1")->setChecked(true);
    typeInto(state, control<QPlainTextEdit>(Form1, "Memo1"));
}
BENCHMARK(BM_KeypressSpellingOn)->Unit(benchmark::kMicrosecond);

void BM_KeypressSpellingOff(benchmark::State& state) {
    control<QAction>(Form1, "SpellCheck1")->setChecked(false);
    typeInto(state, control<QPlainTextEdit>(Form1, "Memo1"));
    control<QAction>(Form1, "SpellCheck1")->setChecked(true);
}
BENCHMARK(BM_KeypressSpellingOff)->Unit(benchmark::kMicrosecond);

void BM_KeypressBareTextArea(benchmark::State& state) {
    const auto area = bareTextAreaLikeTheMessageArea();
    typeInto(state, area.get());
}
BENCHMARK(BM_KeypressBareTextArea)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarksInMainWindow(argc, argv);
}
