#pragma once

#include "core/archive.h"
#include "core/configfile.h"
#include "core/relay.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

// The writes the crash test interrupts. The stand-in writer and the test build the same
// inputs from here: the writer alternates between the two versions of a file, so that the
// test knows every state the file may be left in. Inputs are large, so that a kill at a
// random moment lands inside a write most of the time.
namespace savecases {

inline const QStringList kinds = {u"cfg-mode"_qs, u"cfg-relay"_qs, u"settings"_qs, u"editor"_qs,
                                  u"archive"_qs};

// A "pelm.cfg" of a few megabytes: the keys the client sets among many other lines.
inline QByteArray bigConfig() {
    QByteArray file = "\xEF\xBB\xBF# remailer configuration\r\nOutfile=false\r\nPooldir=pool\r\n"
                      "SendMail=true\r\nSMTPRelay=mail.example.org\r\nSMTPPort=25\r\n";
    for (int i = 0; i < 60000; ++i)
        file += "Comment" + QByteArray::number(i) + "=a line the client must keep as it is\r\n";
    return file;
}

// The two key sets of a switch: Tor mode on and off, or two relay choices.
inline QList<core::ConfigLine> configLines(const QString& kind, int version) {
    if (kind == u"cfg-relay")
        return core::relayKeyLines(version ? u"relay-b.example.net : 587"_qs
                                           : u"relay-a.example.org:25"_qs);
    if (version)
        return {{u"Outfile"_qs, u"Outfile=false"_qs},
                {u"Pooldir"_qs, u"Pooldir=pool"_qs},
                {u"SendMail"_qs, u"SendMail=false"_qs},
                {u"SMTPRelay"_qs, u"SMTPRelay=127.0.0.1"_qs},
                {u"SMTPPort"_qs, u"SMTPPort=4321"_qs}};
    return QList<core::ConfigLine>{{u"Outfile"_qs, u"Outfile=false"_qs},
                                   {u"Pooldir"_qs, u"Pooldir=pool"_qs},
                                   {u"SendMail"_qs, u"SendMail=true"_qs}} +
           core::relayKeyLines(u"mail.example.org:25"_qs);
}

// The settings file: many sections of other keys around the one the client sets.
inline QByteArray bigSettings() {
    QByteArray file = "[Main]\r\nLeft=10\r\nValue=start\r\n";
    for (int i = 0; i < 40000; ++i)
        file += "[Other" + QByteArray::number(i) + "]\r\nKey=some value to keep\r\n";
    return file;
}

inline QString settingsValue(int version) {
    return QString(version ? u'b' : u'a').repeated(200000);
}

// The lines an editor saves.
inline QStringList editorLines(int version) {
    QStringList lines;
    for (int i = 0; i < 100000; ++i)
        lines.append(QStringLiteral("version %1 line %2 of the data file").arg(version).arg(i));
    return lines;
}

// The message each archive append writes, at a fixed time so every entry is alike.
inline QString archiveMessage() {
    return QStringLiteral("To: someone@example.org\nSubject: test\n\n") +
           QStringLiteral("a long message line\n").repeated(20000);
}

inline QDateTime archiveTime() {
    return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1));
}

} // namespace savecases
