#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Key lines of the remailer's configuration file "pelm.cfg". The file belongs to the
// remailer: it is handled as bytes, so that every line the client does not replace, the line
// ends, a byte-order mark and bytes in any encoding come back exactly as they were.
namespace core {

// One key line to set: every key line of key is replaced by line, trimmed.
struct ConfigLine {
    QString key;
    QString line;
};

// True when the line sets the key: its text before the first "=", trimmed, equals the key
// ignoring ASCII letter case. A line that only mentions the key (a comment, a longer key,
// a value) is not a key line. Every rewrite and every read of a key goes through this.
bool isKeyLine(QByteArrayView line, const QString& key);

// The file's bytes with, for each entry in order, every key line of its key replaced by its
// line (trimmed, UTF-8), each keeping its own line end. A key that no line sets is not
// added. Every other byte stays as it was.
QByteArray withConfigLines(const QByteArray& file, const QList<ConfigLine>& lines);

// Reads the file, sets all the lines and writes it back whole in one atomic replacement,
// whether or not a line was replaced: either every line is set or the file is as it was.
// Throws core::Failure when the file cannot be read or written.
void setConfigLines(const QString& path, const QList<ConfigLine>& lines);

// The value of the key's first key line in the file's bytes: the text after its first "=",
// trimmed. None when no line sets the key.
std::optional<QString> configValue(const QByteArray& file, const QString& key);

// The values of every key line of the key, from the top, trimmed as configValue does.
QStringList configValues(const QByteArray& file, const QString& key);

} // namespace core
