#include "app/startup.h"
#include "app/tform1.h"
#include "app/windows.h"
#include "core/commandline.h"
#include "core/defaultfiles.h"
#include "core/errors.h"
#include "core/programfolder.h"
#include "dialogs/errorreport.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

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

} // namespace

int runProgram(int argc, char* argv[]) {
    // The command line is read before the toolkit starts, so that --help, --version and a
    // mistake are answered without a display and without touching any file.
    const core::CommandLine commandLine = core::parseCommandLine(argumentsOf(argc, argv));
    if (commandLine.action != core::CommandLine::Action::Run) {
        const bool error = commandLine.action == core::CommandLine::Action::Error;
        std::fputs(commandLine.output.toLocal8Bit().constData(), error ? stderr : stdout);
        return commandLine.exitCode;
    }

    // A folder that cannot be made is answered without a display, like a mistake.
    if (commandLine.createFolder && !QDir().mkpath(commandLine.folder)) {
        std::fprintf(stderr, "pelmclient: cannot create the program folder \"%s\".\n",
                     QDir::toNativeSeparators(commandLine.folder).toLocal8Bit().constData());
        return 2;
    }

    QApplication app(argc, argv);
    // A second copy is refused before it reads or writes any file.
    if (int code = 0; !guardSingleInstance(&code))
        return code;
    if (!commandLine.folder.isEmpty())
        core::setProgramFolder(commandLine.folder);
    runGuarded(nullptr, copyDefaults);
    // The start-up sequence runs at the main window's first activation; a misconfigured
    // relay list ends the event loop there with exit code 0.
    TForm1::startupAtFirstActivation = true;
    createWindows();
    Form1->show();
    const int code = app.exec();
    destroyWindows();
    return code;
}
