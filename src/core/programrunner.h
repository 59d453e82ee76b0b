#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The one runner for outside programs that the client waits for.
namespace core {

// A bare program name resolved to a full path: first in the program folder (or in its
// sub-folder subFolder, written with "/"), then on PATH, with the platform's executable
// suffix. Empty when it is found nowhere.
QString findProgram(const QString& bareName, const QString& subFolder = QString());

struct ProgramOutput {
    QByteArray output;      // standard output, up to the cap
    bool truncated = false; // more was written than the cap; the rest was read and dropped
};

// Standard output kept at most; a remailer that floods its output cannot exhaust memory.
inline constexpr qsizetype kOutputCap = 64 * 1024 * 1024;

// Runs the program with the argument list in the working folder and waits for its end
// while the caller's event loop keeps running (the window repaints; input is the caller's
// business). Standard output is read as it comes; standard error and input are not used.
// Output past the cap is handed to onDropped (each piece preceded by the last few bytes
// before it, so that a word cut between pieces is still seen whole) and then dropped.
// Throws core::Failure naming commandLine and the system's reason when it cannot start.
ProgramOutput runProgram(const QString& program, const QStringList& arguments,
                         const QString& workingFolder, const QString& commandLine,
                         const std::function<void(QByteArrayView)>& onDropped = {},
                         qsizetype cap = kOutputCap);

// How many bytes before a dropped piece onDropped sees again.
inline constexpr qsizetype kDroppedOverlap = 16;

} // namespace core
