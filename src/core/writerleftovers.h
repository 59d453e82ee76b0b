#pragma once

#include <QString>
#include <QStringList>

// The temporary files of the whole-file writer that a kill between writing the new content
// and renaming it over the file leaves behind. The writer (QSaveFile) makes them beside the
// file as "<name>.XXXXXX", six letters or digits; they may hold a message in the clear.
namespace core {

// The leftovers of the named files in the folder: regular files (not a link, not linked
// elsewhere) named "<name>." and six letters or digits. Anything else is never counted.
QStringList writerLeftovers(const QString& folder, const QStringList& names);

// Scrubs and removes the leftovers of the named files in the folder. Throws core::Failure
// naming a leftover that cannot be scrubbed or removed.
void removeWriterLeftovers(const QString& folder, const QStringList& names);

// The same at start, for every file the client writes whole: "pelm.cfg", the outgoing copy,
// "socat.txt" and the settings file in the program folder, the data files in "System" and
// the page in "Doc". Runs only while no other copy of the client can be writing.
void removeProgramWriterLeftovers();

} // namespace core
