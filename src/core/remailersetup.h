#pragma once

#include <QString>
#include <QStringList>

// What the client needs of the remailer in its program folder, and what to tell a user who
// has not set it up yet.
namespace core {

// The remailer's files the program folder lacks: "pelm" (unless found on PATH, where a send
// finds it too) and "pelm.cfg", in that order.
QStringList missingRemailerFiles();

// The example configuration an install puts into share/doc/pelmclient/examples beside its
// bin folder; empty when there is none (a build tree).
QString exampleConfigBeside(const QString& executableFolder);
QString installedExampleConfig();

// The next step for a user whose program folder lacks the remailer, one paragraph, with the
// example configuration when there is one.
QString remailerNextStep(const QString& exampleConfig);

// The message shown once at start when the program folder lacks the remailer: the folder
// (the home folder written as "~"), what is missing and the next step, in at most maxLength
// characters (the example is left out, then the folder shortened, where they do not fit).
QString firstStartAdvice(const QString& folder, const QStringList& missing,
                         const QString& exampleConfig, qsizetype maxLength);

} // namespace core
