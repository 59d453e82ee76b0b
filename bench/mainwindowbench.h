#pragma once

// What the benchmarks that run in the real main window share: the anchor they are measured
// against (a bare text area dressed as the message area) and a main() that runs them with the
// window shown.

#include "../tests/support/controls.h"
#include "app/tform1.h"
#include "app/windows.h"
#include "core/programfolder.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

// A plain text area with the message area's font, wrap and size, shown.
inline std::unique_ptr<QPlainTextEdit> bareTextAreaLikeTheMessageArea() {
    const QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    auto area = std::make_unique<QPlainTextEdit>();
    area->setFont(memo->font());
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->resize(memo->size());
    area->show();
    return area;
}

// Runs the registered benchmarks with the program's windows made in an empty program folder
// and the main window shown and active.
inline int runBenchmarksInMainWindow(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    core::setProgramFolder(folder.path());
    createWindows();
    Form1->show();
    Form1->activateWindow();
    QApplication::processEvents();
    benchmark::RunSpecifiedBenchmarks();
    destroyWindows();
    benchmark::Shutdown();
    return 0;
}
