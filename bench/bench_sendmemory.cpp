// Memory of a send, measured in the real main window (offscreen) with this program standing
// in for the remailer:
//  - BM_SendMemory: a 10 MB message (margin and saving on); the peak of the heap during the
//    send beyond the idle window that already holds the message, in bytes and in copies of
//    the text (one copy: the text as a QString, 2 bytes a character). Aim: at most 2.
//  - BM_FloodingRemailer: a remailer printing 200 MB; the peak of the heap beyond the idle
//    window, in bytes and in multiples of 64 MB (aim: about 2), and the longest
//    time the event loop went without turning (the window paints only when it turns).
//  - BM_SendTime: the wall time of the same send beside its floors, measured in turn in the
//    same run: writing the bytes the send writes (its archive entry and its outgoing copy)
//    to two files in the same folder, each synced to the disk; and that with the scrub of the
//    outgoing copy the send makes at its end (seven passes, each synced); and that with the
//    stand-in remailer's own run (started and waited for). Medians of the runs.
// How it is measured: this program replaces malloc and its kin with counting wrappers around
// glibc's own (__libc_malloc...), so every allocation of the process, Qt's included, adds its
// usable size to a live total whose highest value is kept. Freed memory counts as freed at
// once, whatever the allocator keeps cached, so the figures do not depend on RSS behaviour.
#include "../tests/support/controls.h"
#include "app/tform1.h"
#include "app/windows.h"
#include "core/archive.h"
#include "core/outgoingcopy.h"
#include "core/programfolder.h"
#include "core/remailerreport.h"
#include "widgets/styledbutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <unistd.h>
#include <vector>

// --- counting allocator -------------------------------------------------------------------
extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_realloc(void*, size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void added(void* p) {
    if (!p)
        return;
    const long long now = g_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                          static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}
void removed(void* p) {
    if (p)
        g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}
} // namespace

extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    added(p);
    return p;
}
void free(void* p) {
    removed(p);
    __libc_free(p);
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    added(p);
    return p;
}
void* realloc(void* old, size_t n) {
    const long long before = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, n);
    if (p || n == 0)
        g_live.fetch_sub(before);
    added(p);
    return p;
}
void* memalign(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    added(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) {
    return memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    void* p = memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
}

namespace {

// --- the stand-in remailer ------------------------------------------------------------------
int runAsRemailer() {
    const long long flood =
        std::atoll(std::getenv("BENCH_FLOOD") ? std::getenv("BENCH_FLOOD") : "0");
    if (flood <= 0) {
        std::fputs("Queued 1 message.\n", stdout);
        return 0;
    }
    char line[100];
    std::memset(line, 'x', 99);
    line[99] = '\n';
    for (long long left = flood; left > 0; left -= 100)
        std::fwrite(line, 1, 100, stdout);
    return 0;
}

// --- the window -----------------------------------------------------------------------------
QTemporaryDir* g_folder = nullptr;

void setUpWindow(const char* self) {
    g_folder = new QTemporaryDir;
    QDir(g_folder->path()).mkpath(QStringLiteral("System"));
    QFile::copy(QFileInfo(QString::fromLocal8Bit(self)).absoluteFilePath(),
                g_folder->filePath(QStringLiteral("pelm")));
    QFile(g_folder->filePath(QStringLiteral("pelm")))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile warnings(g_folder->filePath(QStringLiteral("System/Warnings.txt")));
    warnings.open(QIODevice::WriteOnly);
    warnings.write("zqxwv flagged\r\n");
    warnings.close();
    QFile config(g_folder->filePath(QStringLiteral("pelm.cfg")));
    config.open(QIODevice::WriteOnly);
    config.write("Outfile=false\r\nPooldir=pool\r\n");
    config.close();
    core::setProgramFolder(g_folder->path());
    createWindows();
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(true);
    control<QSpinBox>(Form1, "FloatSpinEdit1")->setValue(68);
    control<QCheckBox>(Form1, "MarginOnOff1")->setChecked(true);
    Form1->show();
}

QString tenMegabyteMessage() {
    QRandomGenerator rng(11);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    QString text = QStringLiteral("To: b@example.com\nChain: *,*,*;copies=2;\nSubject: bench\n\n");
    text.reserve(10 * 1024 * 1024 + 200);
    while (text.size() < 10 * 1024 * 1024) {
        // Lines of about 100 characters, so that the margin of 68 breaks most of them.
        for (int col = 0; col < 100;) {
            const int length = 2 + int(rng.bounded(9));
            for (int i = 0; i < length; ++i)
                text += QChar(letters[rng.bounded(26)]);
            text += u' ';
            col += length + 1;
        }
        text += u'\n';
    }
    return text;
}

// The heap above the state before the send, at its highest while the send ran.
long long sendAndMeasure(long long& left) {
    QApplication::processEvents();
    const long long base = g_live.load();
    g_peak.store(base);
    control<StyledButton>(Form1, "Send1")->click();
    const long long peak = g_peak.load() - base;
    left = g_live.load() - base;
    return peak;
}

void BM_SendMemory(benchmark::State& state) {
    const QString message = tenMegabyteMessage();
    const double copy = double(message.size()) * 2;
    qunsetenv("BENCH_FLOOD");
    long long worst = 0;
    long long left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(message);
        QFile::remove(g_folder->filePath(QStringLiteral("System/SentMessages.txt")));
        state.ResumeTiming();
        worst = std::max(worst, sendAndMeasure(left));
        if (!control<QPlainTextEdit>(Form1, "Memo1")
                 ->toPlainText()
                 .endsWith(QStringLiteral("Message sent!")))
            state.SkipWithError("the send did not succeed");
    }
    state.counters["peak_bytes"] = double(worst);
    state.counters["peak_copies"] = double(worst) / copy;
    state.counters["left_bytes"] = double(left);
    state.counters["copy_bytes"] = copy;
}
BENCHMARK(BM_SendMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// Writes bytes to a new file and syncs it; the time in ms.
double writeSynced(const QString& path, const QByteArray& bytes) {
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_SendTime(benchmark::State& state) {
    const QString message = tenMegabyteMessage();
    qunsetenv("BENCH_FLOOD");
    const QString archive = g_folder->filePath(QStringLiteral("System/SentMessages.txt"));
    // The bytes of the outgoing copy, as the send writes them.
    core::OutgoingCopy copy(message);
    copy.wrapAt(68);
    const QString copyPath = g_folder->filePath(QStringLiteral("floor-copy.txt"));
    copy.write(copyPath);
    QFile copyFile(copyPath);
    copyFile.open(QIODevice::ReadOnly);
    const QByteArray copyBytes = copyFile.readAll();
    copyFile.close();
    std::vector<double> sends, floors, withScrub, withRun;
    for (auto _ : state) {
        state.PauseTiming();
        control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(message);
        QFile::remove(archive);
        QApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        control<StyledButton>(Form1, "Send1")->click();
        sends.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        if (!control<QPlainTextEdit>(Form1, "Memo1")
                 ->toPlainText()
                 .endsWith(QStringLiteral("Message sent!")))
            state.SkipWithError("the send did not succeed");
        QFile entry(archive);
        entry.open(QIODevice::ReadOnly);
        const QByteArray entryBytes = entry.readAll();
        entry.close();
        floors.push_back(
            writeSynced(g_folder->filePath(QStringLiteral("floor-archive.txt")), entryBytes) +
            writeSynced(copyPath, copyBytes));
        QElapsedTimer scrub;
        scrub.start();
        core::scrubFile(copyPath);
        withScrub.push_back(floors.back() + double(scrub.nsecsElapsed()) / 1e6);
        // The stand-in remailer's own run, started and waited for as the send does.
        QElapsedTimer run;
        run.start();
        QProcess remailer;
        remailer.setWorkingDirectory(g_folder->path());
        remailer.start(g_folder->filePath(QStringLiteral("pelm")), {});
        if (!remailer.waitForFinished() || remailer.exitCode() != 0)
            state.SkipWithError("the stand-in remailer did not run");
        withRun.push_back(withScrub.back() + double(run.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
    }
    state.counters["send_ms"] = median(sends);
    state.counters["floor_ms"] = median(floors);
    state.counters["floor_scrub_ms"] = median(withScrub);
    state.counters["floor_all_ms"] = median(withRun);
    state.counters["send_per_floor"] = median(sends) / median(floors);
}
BENCHMARK(BM_SendTime)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_FloodingRemailer(benchmark::State& state) {
    qputenv("BENCH_FLOOD", "209715200");
    long long worst = 0;
    long long left = 0;
    qint64 longestStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        control<QPlainTextEdit>(Form1, "Memo1")
            ->setPlainText(QStringLiteral("To: a\nChain: *\nSubject: s\n\nbody"));
        state.ResumeTiming();
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
        sinceTick.start();
        ticker.start();
        worst = std::max(worst, sendAndMeasure(left));
        ticker.stop();
    }
    qunsetenv("BENCH_FLOOD");
    state.counters["peak_bytes"] = double(worst);
    state.counters["peak_per_64MB"] = double(worst) / double(64 * 1024 * 1024);
    state.counters["shown_cap_bytes"] = double(core::kOutputCap);
    state.counters["left_bytes"] = double(left);
    state.counters["longest_stall_ms"] = double(longestStall);
}
BENCHMARK(BM_FloodingRemailer)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() == QLatin1String("pelm"))
        return runAsRemailer();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUpWindow(argv[0]);
    benchmark::RunSpecifiedBenchmarks();
    destroyWindows();
    delete g_folder;
    return 0;
}
