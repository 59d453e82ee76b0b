#pragma once

#include <QIODevice>
#include <QString>

#include <functional>

class QFile;

// The one way the client opens the files it reads and writes: only regular files, never
// waiting on a FIFO or a device, new files private to the user (0600) whatever the umask, and
// files that hold a message or the route never through a link.
namespace core {

// What a file holds decides how it may be reached.
enum class FileKind {
    Data,    // data and settings files: a link is followed (pelm.cfg behind a link works)
    Route,   // socat.txt: no symbolic link, no hard link, only the file itself
    Message, // the outgoing copy and the archive: as Route, and kept readable by the user alone
};

// Opens the file into `file` (a QFile not yet open) for mode. WriteOnly and ReadWrite create a
// missing file 0600; Truncate and Append are honoured. Refuses, with core::Failure naming the
// file and what it is, anything that is not a regular file, and for Route and Message a
// symbolic link or a file with other hard links. A Message file opened for writing that other
// users can read is made 0600 first, and the privacy notice is told. action is the verb of
// the error ("open", "write").
void openFile(QFile& file, const QString& path, QIODevice::OpenMode mode, FileKind kind,
              const QString& action = QStringLiteral("open"));

// Replaces the file atomically: the content goes into a new file of the same folder, named
// after the file and six random characters ("name.txt.Ab3xZ9"), created 0600, which then takes
// the file's place, so that a crash leaves the old file or the new one. A file that exists
// keeps its mode, owner and group (a Message file is narrowed to 0600); a Data file behind a
// link is replaced where the link leads. write puts the content into the new file and returns
// false when a write failed; the old file then stays. Throws core::Failure with the path and
// the system's reason.
void writeFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& write,
                         FileKind kind = FileKind::Data);

// Whether the name leads to a regular file that no other name leads to: no symbolic link or
// junction, folder, device or second hard link. Whatever is written or scrubbed through such a
// name reaches no one else's file.
bool isLoneRegularFile(const QString& path);

// Makes an existing file readable by the user alone (the instance lock, made by Qt). Throws
// nothing: a file that cannot be narrowed stays as it is.
void keepFilePrivate(const QString& path);

// Told, with the path, when a Message file that other users could read was made private.
// The windows set it to say so; by default nothing is said.
void setPrivacyNotice(std::function<void(const QString& path)> notice);

} // namespace core
