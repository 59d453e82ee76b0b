#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The default data files an install puts into share/pelmclient beside the executable's
// bin folder ("System" and "Doc"). Empty when there are none, as in a build tree or a
// remailer's folder: then nothing is ever copied.
QString installedDefaultsFolder();
QString defaultsFolderBeside(const QString& executableFolder);

// Copies every file of the defaults' "System" and "Doc" folders that the program folder
// lacks, byte for byte; a file that exists is never overwritten. Returns the copied paths,
// relative to the program folder. Throws core::Failure when one cannot be read or written
// (the files copied before it stay).
QStringList copyMissingDefaults(const QString& defaultsFolder, const QString& programFolder);

} // namespace core
