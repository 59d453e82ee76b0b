#pragma once

#include <QString>

namespace core {

// The folder that holds the executable; every path of the client is built from it.
// Tests point it at a temporary program folder.
QString programFolder();
void setProgramFolder(const QString& folder);

// programFolder() + "/" + relative (relative written with "/").
QString programPath(const QString& relative);

// "System/<name>" in the program folder.
QString systemPath(const QString& name);

// The platform's executable name: "pelm" here, "pelm.exe" on Windows.
QString executableName(const QString& bareName);

} // namespace core
