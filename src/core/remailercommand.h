#pragma once

#include <QString>
#include <QStringList>

// The command line the remailer is started with.
namespace core {

// Parameter text handed to the remailer: " -mail -send [-nodummy ]<chain> sendmessage.txt".
QString remailerParameters(bool sendDummies, const QString& chainArgs);

// The blank-separated words of a command line, as the program receives them.
QStringList commandWords(const QString& commandLine);

} // namespace core
