#pragma once

#include <QString>

namespace core {

// The folder that holds the executable; every path of the client is built from it.
// The command line (--folder, --user-folder, an installed copy) and tests point it at
// another folder.
QString programFolder();
void setProgramFolder(const QString& folder);

// The folder of the running executable, also before the application object exists (the
// command line is read first).
QString executableFolder();

// Creates the folder, and the folders above it that are missing, for the user alone (mode
// 0700): it will hold the archive of sent messages. A folder that exists keeps its mode.
// False when it cannot be made.
bool createPrivateFolder(const QString& folder);

// programFolder() + "/" + relative (relative written with "/").
QString programPath(const QString& relative);

// "System/<name>" in the program folder.
QString systemPath(const QString& name);

// The settings file: the executable's name with the extension ".ini" (in place of ".exe"
// where there is one), in the program folder.
QString settingsFilePath();

// The platform's executable name: "pelm" here, "pelm.exe" on Windows.
QString executableName(const QString& bareName);

} // namespace core
