#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The program's version, as the main window's caption shows it.
QString programVersion();

// The program's name as users see it (menu entry, dialogs of the toolkit).
QString programDisplayName();

// The main window's designed caption: the name and the version ("PELM Remailer Client v0.4.05").
QString designedCaption();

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
    // The program folder (absolute): chosen on the command line, or the per-user folder of an
    // installed copy; empty: the executable's folder.
    QString folder;
    // The folder is the per-user folder and is created (for the user alone) when it is
    // missing: --user-folder, or an installed copy without --folder.
    bool createFolder = false;
    QString output;
    int exitCode = 0;
};

// Parses the arguments (the first is the program itself). Options of the toolkit
// ("-platform offscreen", "-style fusion", ...) are accepted and left to the toolkit.
// "--folder DIR" must name an existing folder that can be read; "--user-folder" names
// userFolder(). Without either, an installed copy (installed: the executable has
// share/pelmclient beside its bin folder) uses userFolder() too, since the folder of its
// executable belongs to the system; any other copy uses the executable's folder.
CommandLine parseCommandLine(const QStringList& arguments, bool installed = false);

// The per-user program folder: "pelmclient" in the user's data folder
// (~/.local/share/pelmclient): the program folder of an installed copy. Empty when the user
// has no data folder (no HOME).
QString userFolder();

} // namespace core
