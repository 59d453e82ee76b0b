// The main window's persisted settings with a settings file of about 1,000 keys (other
// sections written by hand before the window's own): one restore, as at start, and one
// save, as at close, each with the file read whole; the save once with a changed value
// (the file is written) and once with nothing changed (it is not).
#include "../tests/support/controls.h"
#include "app/tform1.h"
#include "app/windows.h"
#include "core/programfolder.h"
#include "settings/inipropstorage.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// 40 sections of 24 keys; the main window's own section adds its 37 keys at the first save.
QByteArray otherSections() {
    QByteArray bytes = "; settings of other programs sharing nothing with this one\r\n";
    for (int section = 0; section < 40; ++section) {
        bytes += "\r\n[Other.Section" + QByteArray::number(section) + "]\r\n";
        for (int key = 0; key < 24; ++key)
            bytes += "Key" + QByteArray::number(key) + " = value " +
                     QByteArray::number(section * 100 + key) + "\r\n";
    }
    return bytes;
}

int keyCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        count += line.contains('=') && !line.startsWith(';') ? 1 : 0;
    return count;
}

void BM_RestoreMainWindowSettings(benchmark::State& state) {
    for (auto _ : state)
        control<TIniPropStorage>(Form1, "IniPropStorage1")->Restore();
    state.counters["keys"] = keyCount(TIniPropStorage::IniFileName());
}
BENCHMARK(BM_RestoreMainWindowSettings)->Unit(benchmark::kMicrosecond);

void BM_SaveMainWindowSettingsChanged(benchmark::State& state) {
    int build = 1000;
    for (auto _ : state) {
        control<QLineEdit>(Form1, "Build1")
            ->setText(QString::number(++build)); // so that the file is written
        control<TIniPropStorage>(Form1, "IniPropStorage1")->Save();
    }
    state.counters["keys"] = keyCount(TIniPropStorage::IniFileName());
}
BENCHMARK(BM_SaveMainWindowSettingsChanged)->Unit(benchmark::kMicrosecond);

void BM_SaveMainWindowSettingsUnchanged(benchmark::State& state) {
    control<TIniPropStorage>(Form1, "IniPropStorage1")->Save();
    for (auto _ : state)
        control<TIniPropStorage>(Form1, "IniPropStorage1")->Save();
}
BENCHMARK(BM_SaveMainWindowSettingsUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    core::setProgramFolder(folder.path());
    {
        QFile file(TIniPropStorage::IniFileName());
        if (!file.open(QIODevice::WriteOnly) || file.write(otherSections()) < 0)
            return 1;
    }
    createWindows();
    control<TIniPropStorage>(Form1, "IniPropStorage1")->Save();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroyWindows();
    return 0;
}
