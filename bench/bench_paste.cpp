// A paste of 10 MB from the clipboard into an empty message area, as the keyboard does it
// (Ctrl+V, then the release of V and of Ctrl), until the text area has painted:
//  - BM_PasteMainWindow: the main window's Memo1, with everything the window runs per change
//    and per key release (the caret read-out among them);
//  - BM_PasteBareTextArea: a bare QPlainTextEdit of the same size, font and word wrap.
// The first is the second plus our own work; aim: at most 1.2 times the second.
// Both run word wrap on, as the window starts, with lines of every length: most fit, some
// wrap over several display lines.
#include "mainwindowbench.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString tenMegabytesOfLines() {
    QRandomGenerator rng(19);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    QString text;
    text.reserve(10 * 1024 * 1024 + 400);
    while (text.size() < 10 * 1024 * 1024) {
        // One line in eight is a paragraph of up to 400 characters; the rest fit the width.
        const int width = rng.bounded(8) == 0 ? 100 + int(rng.bounded(300)) : int(rng.bounded(90));
        for (int col = 0; col < width;) {
            const int length = 1 + int(rng.bounded(10));
            for (int i = 0; i < length; ++i)
                text += QChar(letters[rng.bounded(26)]);
            text += u' ';
            col += length + 1;
        }
        text += u'\n';
    }
    return text;
}

void send(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(type, key, modifiers, key == Qt::Key_V ? QStringLiteral("v") : QString());
    QApplication::sendEvent(to, &event);
}

// Ctrl+V and the releases that follow it, then the events it left (the paint among them).
void pasteByKeyboard(QPlainTextEdit* area) {
    send(area, QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    send(area, QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    send(area, QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
    send(area, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    area->viewport()->repaint();
    QApplication::processEvents();
}

void pasteInto(benchmark::State& state, QPlainTextEdit* area) {
    QApplication::clipboard()->setText(tenMegabytesOfLines());
    for (auto _ : state) {
        state.PauseTiming();
        area->setPlainText(QString());
        area->setFocus();
        QApplication::processEvents();
        state.ResumeTiming();
        pasteByKeyboard(area);
        state.PauseTiming();
        if (area->document()->characterCount() < 10 * 1024 * 1024)
            state.SkipWithError("the paste did not arrive");
        state.ResumeTiming();
    }
    area->setPlainText(QString());
}

void BM_PasteMainWindow(benchmark::State& state) {
    pasteInto(state, control<QPlainTextEdit>(Form1, "Memo1"));
}
BENCHMARK(BM_PasteMainWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PasteBareTextArea(benchmark::State& state) {
    const auto area = bareTextAreaLikeTheMessageArea();
    pasteInto(state, area.get());
}
BENCHMARK(BM_PasteBareTextArea)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarksInMainWindow(argc, argv);
}
