#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace core {

// An INI file that the client edits in place. Only the key lines the client
// sets are rewritten; every other line (other sections, other keys, comments, blank lines,
// bytes that are not UTF-8, the line ends) keeps its bytes. Section and key names are
// compared ignoring ASCII letter case; values are UTF-8.
class IniFile {
public:
    // A missing file reads as an empty one. Throws Failure when the file exists but
    // cannot be read.
    static IniFile load(const QString& path);
    static IniFile fromBytes(const QByteArray& bytes);

    // The value of the first line of the key in the first section of that name, as written
    // after the first "=" (not trimmed); nothing when the section or the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;

    // Sets the key's first line to key, "=" and value. The text before the "=" of an
    // existing line stays as it is, and a line whose value is already the same (ignoring
    // blanks around it) is left alone. A new key goes after the last key of its section,
    // in the order of the calls; a new section goes at the end of the file. Line breaks
    // inside the value become blanks, since they would end the line.
    void setValue(const QString& section, const QString& key, const QString& value);

    QByteArray toBytes() const;

    // Writes the file atomically when its bytes differ from what was read (a first save
    // creates it). Throws Failure when it cannot be written.
    void save(const QString& path) const;

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        QByteArray text; // without its line end
        QByteArray end;  // "\r\n", "\n", "\r" or empty for an unfinished last line
        Kind kind = Kind::Other;
        QByteArray name; // lower-cased section or key name
    };

    static Line parse(QByteArray text, QByteArray end);
    qsizetype findSection(const QByteArray& name) const;
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype findKey(qsizetype header, const QByteArray& key) const;
    void insertLine(qsizetype at, const QByteArray& text);

    QByteArray m_bom;
    QList<Line> m_lines;
    QByteArray m_newline = "\r\n";
    QByteArray m_original;
    bool m_existed = false;
};

} // namespace core
