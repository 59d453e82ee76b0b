#pragma once

#include "core/fileaccess.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

// The one way data files are read and written whole.
namespace core {

// Reads a whole file as it is, byte for byte. Throws core::Failure when it cannot be read.
QByteArray readWholeFile(const QString& path, FileKind kind = FileKind::Data);

// Reads a whole file as UTF-8 (a byte-order mark is dropped, bytes that are not UTF-8
// become replacement characters). Throws core::Failure when the file cannot be read.
QString readTextFile(const QString& path, FileKind kind = FileKind::Data);

// UTF-8 as it stands: every character kept, a U+FEFF at the start included (which
// QString::fromUtf8 would drop), bytes that are not UTF-8 as replacement characters.
QString decodeUtf8(QByteArrayView bytes);

// The text of a file as readTextFile reads it: decodeUtf8 with the one byte-order mark at the
// start of the file dropped.
QString decodeText(const QByteArray& bytes);

// The most a data file kept by hand may hold (templates, relay list, flagged words,
// replacement pairs, the configuration file in the editor). Each is a page or two of text;
// a larger one is a mistake, and loading it would freeze the window for a minute.
constexpr qint64 kDataFileLimit = 1024 * 1024;

// A data file as readTextFile reads it, split into lines by the one line splitter. Throws
// core::Failure naming the file and the limit when it holds more than kDataFileLimit bytes.
QStringList readDataFileLines(const QString& path);

// The same file as one text, every line break (CR LF, CR, LF) as "\n" and a break at the
// end kept, so that a last empty line stays one.
QString readDataFileText(const QString& path);

// writeFileAtomically (core/fileaccess.h) with the bytes as the content.
void writeWholeFile(const QString& path, const QByteArray& bytes, FileKind kind = FileKind::Data);

// UTF-8 on its way to a file, gathered a few blocks at a time: the bytes QString::toUtf8()
// gives (a lone surrogate half becomes "?"), without a string of their own. A plain block of
// memory, so that the many short lines of a long message and their line ends cost no more
// than their bytes. It grows as appending does; clear() keeps its memory.
class Utf8Buffer {
public:
    void append(QStringView text);
    void appendLineEnd() {
        reserveMore(2);
        m_data[m_size++] = '\r';
        m_data[m_size++] = '\n';
    }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    QByteArrayView bytes() const { return QByteArrayView(m_data.get(), m_size); }
    void clear() { m_size = 0; }

private:
    void reserveMore(qsizetype extra) {
        if (m_size + extra > m_capacity)
            grow(m_size + extra);
    }
    void grow(qsizetype needed);

    std::unique_ptr<char[]> m_data;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// Writes the lines with CR LF after every line, UTF-8 without byte-order mark.
void writeTextLines(const QString& path, const QStringList& lines, FileKind kind = FileKind::Data);

} // namespace core
