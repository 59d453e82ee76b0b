#include "app/program.h"

#include "app/instanceguard.h"
#include "app/shutdownsignals.h"
#include "app/tform1.h"
#include "app/windows.h"
#include "core/commandline.h"
#include "core/defaultfiles.h"
#include "core/errors.h"
#include "core/programfolder.h"
#include "core/writerleftovers.h"
#include "dialogs/errorreport.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// An installed program fills a fresh program folder with the default data files it lacks.
void copyDefaults() {
    try {
        core::copyMissingDefaults(core::installedDefaultsFolder(), core::programFolder());
    } catch (const core::Failure& failure) {
        throw core::Failure(failure.message() +
                            QStringLiteral("\n\nThe program folder is \"%1\". Start the program "
                                           "with --folder DIR (the remailer's folder) or "
                                           "--user-folder to use another one.")
                                .arg(QDir::toNativeSeparators(core::programFolder())));
    }
}

// Runs a task once the window has been painted for the first time: what the first sight of
// the window does not need waits until then.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* window, std::function<void()> task)
        : QObject(window), m_task(std::move(task)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the paint is finished and on the screen before the task runs.
            QTimer::singleShot(0, this, [this] {
                m_task();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> m_task;
};

QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/pelmclient-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

int runProgram(int argc, char* argv[]) {
    // The command line is read before the toolkit starts, so that --help, --version and a
    // mistake are answered without a display and without touching any file.
    const core::CommandLine commandLine =
        core::parseCommandLine(argumentsOf(argc, argv), !core::installedDefaultsFolder().isEmpty());
    if (commandLine.action != core::CommandLine::Action::Run) {
        const bool error = commandLine.action == core::CommandLine::Action::Error;
        std::fputs(commandLine.output.toLocal8Bit().constData(), error ? stderr : stdout);
        return commandLine.exitCode;
    }

    // A folder that cannot be made is answered without a display, like a mistake.
    if (commandLine.createFolder && !core::createPrivateFolder(commandLine.folder)) {
        std::fprintf(stderr, "pelmclient: cannot create the program folder \"%s\".\n",
                     QDir::toNativeSeparators(commandLine.folder).toLocal8Bit().constData());
        return 2;
    }

    QApplication app(argc, argv);
    // Docks match the window to the menu entry by the desktop file's name (and, under X11, by
    // the class that the entry names).
    QApplication::setDesktopFileName(QStringLiteral("org.pelm.pelmclient"));
    Q_INIT_RESOURCE(resources);
    // A second copy is refused before it reads or writes any file.
    if (!commandLine.folder.isEmpty())
        core::setProgramFolder(commandLine.folder);
    if (int code = 0; !guardSingleInstance(&code, core::programFolder()))
        return code;
    // A save killed before its rename left its temporary file; no other copy is writing now.
    runGuarded(nullptr, core::removeProgramWriterLeftovers);
    runGuarded(nullptr, copyDefaults);
    // The start-up sequence runs at the main window's first activation; a misconfigured
    // relay list ends the event loop there with exit code 0.
    TForm1::startupAtFirstActivation = true;
    TForm1::adviseMissingRemailer = true;
    createWindows();
    closeOnShutdownSignals(Form1, [] {
        if (Form1)
            Form1->CloseOnSignal();
    });
    shutDownAtExit([] {
        if (Form1)
            Form1->ShutDownQuietly();
    });
    // The window's icon comes from PNGs built in, so that no SVG module is needed. Decoding
    // its seven sizes costs as much as a sixth of the start: it is done once the window shows.
    new AfterFirstPaint(Form1, [] { QApplication::setWindowIcon(programIcon()); });
    // The start-up sequence waits for the first activation, which a window manager gives;
    // without one (a bare X server) the window asks for it itself once it is on the screen.
    new AfterFirstPaint(Form1, [] {
        if (Form1 && !Form1->isActiveWindow())
            Form1->activateWindow();
    });
    Form1->show();
    const int code = app.exec();
    disarmShutdownAtExit();
    destroyWindows();
    return code;
}
