#pragma once

#include <QString>

namespace core {

// The folder that holds the executable; every path of the client is built from it.
// The command line (--folder) and tests point it at another folder.
QString programFolder();
void setProgramFolder(const QString& folder);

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
