/*
 * Holds an INI file as a list of classified lines, so that values can be read and changed while
 * untouched lines keep their bytes. Loading cuts the bytes into lines, and parse marks each as a
 * section, a key or neither. Reading and setting a value both find the section header first, then
 * search the lines up to the next header. Writing joins the stored lines again behind the byte
 * order mark, and saving compares the result with the bytes first read.
 */
#include "core/inifile.h"

#include "core/errors.h"
#include "core/textfile.h"
#include "core/textlines.h"

#include <QFile>
#include <QFileInfo>

namespace core {

namespace {

QByteArray lowerName(const QString& name) {
    return lowerAsciiBytes(trimmed(name).toUtf8());
}

bool isBlank(const QByteArray& text) {
    return trimmedBytes(text).isEmpty();
}

} // namespace

IniFile IniFile::load(const QString& path) {
    QFile file;
    if (!QFileInfo::exists(path))
        return IniFile();
    openFile(file, path, QIODevice::ReadOnly, FileKind::Data, QStringLiteral("read"));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading fails midway; without this check a later save
    // could replace the file with a shortened copy.
    if (file.error() != QFileDevice::NoError)
        throwFileError(QStringLiteral("read"), path, file.errorString());
    IniFile ini = fromBytes(bytes);
    // Stays false for a missing file, so that its first save writes even when there are no bytes
    // to write.
    ini.m_existed = true;
    return ini;
}

IniFile IniFile::fromBytes(const QByteArray& bytes) {
    IniFile ini;
    ini.m_original = bytes;
    qsizetype pos = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        ini.m_bom = bytes.left(3);
        pos = 3;
    }
    bool newlineSeen = false;
    for (const ByteLine& line : byteLines(QByteArrayView(bytes).sliced(pos))) {
        // The first line end found is used for inserted lines; a file without one keeps the
        // default "\r\n".
        if (!newlineSeen && !line.end.isEmpty()) {
            ini.m_newline = line.end.toByteArray();
            newlineSeen = true;
        }
        ini.m_lines.append(parse(line.text.toByteArray(), line.end.toByteArray()));
    }
    return ini;
}

IniFile::Line IniFile::parse(QByteArray text, QByteArray end) {
    // The text is moved into the line before the view below is taken, as that view points into it.
    Line line{std::move(text), std::move(end), Kind::Other, {}};
    const QByteArrayView trimmed = trimmedBytes(line.text);
    if (trimmed.startsWith('[')) {
        const qsizetype close = trimmed.indexOf(']');
        // "[ Mail ] x" gives the name "mail". Without a "]" the line stays Other, even if it holds
        // a "=".
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = lowerAsciiBytes(trimmedBytes(trimmed.sliced(1, close - 1)).toByteArray());
        }
        return line;
    }
    if (trimmed.startsWith(';') || trimmed.startsWith('#'))
        return line;
    const qsizetype equals = line.text.indexOf('=');
    if (equals < 0)
        return line;
    QByteArray name = trimmedBytes(QByteArrayView(line.text).first(equals)).toByteArray();
    if (!name.isEmpty()) {
        line.kind = Kind::Key;
        line.name = lowerAsciiBytes(std::move(name));
    }
    return line;
}

qsizetype IniFile::findSection(const QByteArray& name) const {
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && m_lines[i].name == name)
            return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const {
    qsizetype i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    return i;
}

qsizetype IniFile::findKey(qsizetype header, const QByteArray& key) const {
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key && m_lines[i].name == key)
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const qsizetype header = findSection(lowerName(section));
    if (header < 0)
        return std::nullopt;
    const qsizetype at = findKey(header, lowerName(key));
    if (at < 0)
        return std::nullopt;
    // A key line has a "=" by the way parse classifies it, so "name=" gives an empty string, not
    // nullopt.
    const QByteArray& text = m_lines[at].text;
    return decodeUtf8(QByteArrayView(text).sliced(text.indexOf('=') + 1));
}

void IniFile::insertLine(qsizetype at, const QByteArray& text) {
    // The line before gets a line end if it was the unfinished last line of the file.
    if (at > 0 && m_lines[at - 1].end.isEmpty())
        m_lines[at - 1].end = m_newline;
    // Parsing the new line lets later lookups find it like one that was loaded.
    m_lines.insert(at, parse(text, m_newline));
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    QString oneLine = value;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    const QByteArray keyLine = trimmed(key).toUtf8() + '=' + oneLine.toUtf8();

    const qsizetype header = findSection(lowerName(section));
    if (header < 0) {
        if (!m_lines.isEmpty() && !isBlank(m_lines.last().text))
            insertLine(m_lines.size(), QByteArray());
        insertLine(m_lines.size(), '[' + trimmed(section).toUtf8() + ']');
        insertLine(m_lines.size(), keyLine);
        return;
    }
    const qsizetype at = findKey(header, lowerName(key));
    if (at >= 0) {
        Line& line = m_lines[at];
        const qsizetype equals = line.text.indexOf('=');
        if (trimmed(decodeUtf8(QByteArrayView(line.text).sliced(equals + 1))) == trimmed(oneLine))
            return;
        // Blanks after the "=" belong to the old value: "Port = 25" set to "26" becomes "Port
        // =26". Kind and name stay valid, as the text before the "=" is unchanged.
        line.text = line.text.left(equals + 1) + oneLine.toUtf8();
        return;
    }
    // After the section's last line that is not blank, so that the blank lines before the
    // next section stay where they are.
    qsizetype last = sectionEnd(header) - 1;
    // With the header at 4, a key at 5, a blank at 6 and the next section at 7, last goes from 6
    // to 5 and the new line lands at 6. The header itself is the lower limit.
    while (last > header && isBlank(m_lines[last].text))
        --last;
    insertLine(last + 1, keyLine);
}

QByteArray IniFile::toBytes() const {
    QByteArray bytes = m_bom;
    for (const Line& line : m_lines)
        bytes += line.text + line.end;
    return bytes;
}

void IniFile::save(const QString& path) const {
    const QByteArray bytes = toBytes();
    if (m_existed && bytes == m_original)
        return;
    writeWholeFile(path, bytes);
}

} // namespace core
