#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The program's version, as the main window's caption shows it.
QString programVersion();

// What the command line asks for. Parsing touches no file and needs neither an application
// object nor a display, so --help and --version answer anywhere.
struct CommandLine {
    enum class Action {
        Run,     // start the program
        Help,    // print output on standard output, exit with exitCode (0)
        Version, // likewise
        Error,   // print output on standard error, exit with exitCode (2)
    };
    Action action = Action::Run;
    // The program folder chosen on the command line (absolute); empty: the executable's folder.
    QString folder;
    // The folder is the per-user folder and is created when it is missing (--user-folder).
    bool createFolder = false;
    QString output;
    int exitCode = 0;
};

// Parses the arguments (the first is the program itself). Options of the toolkit
// ("-platform offscreen", "-style fusion", ...) are accepted and left to the toolkit.
// "--folder DIR" must name an existing folder that can be read; "--user-folder" names
// userFolder().
CommandLine parseCommandLine(const QStringList& arguments);

// The per-user program folder: "pelmclient" in the user's data folder
// (~/.local/share/pelmclient). The desktop entry starts the program there. Empty when the
// user has no data folder (no HOME).
QString userFolder();

} // namespace core
