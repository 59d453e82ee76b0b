#include "core/textfile.h"

#include "core/errors.h"
#include "core/textlines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace core {

namespace {

constexpr qint64 kNoLimit = -1;

QByteArray readBytes(const QString& path, qint64 limit, FileKind kind = FileKind::Data) {
    QFile file;
    openFile(file, path, QIODevice::ReadOnly, kind);
    // Read one byte past the limit: the size a file reports can be wrong (a pipe, /proc).
    QByteArray bytes = limit == kNoLimit ? file.readAll() : file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        throwFileError(QStringLiteral("read"), path, file.errorString());
    if (limit != kNoLimit && bytes.size() > limit)
        throwFileError(
            QStringLiteral("open"), path,
            QStringLiteral("the file is too large (%1 MB; a data file holds at most "
                           "%2 MB)")
                .arg(QString::number(
                         double(qMax(file.size(), qint64(bytes.size()))) / (1024 * 1024), 'f', 1),
                     QString::number(limit / (1024 * 1024))));
    return bytes;
}

} // namespace

QString decodeUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString decodeText(const QByteArray& bytes) {
    QString text = decodeUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QByteArray readWholeFile(const QString& path, FileKind kind) {
    return readBytes(path, kNoLimit, kind);
}

QString readTextFile(const QString& path, FileKind kind) {
    return decodeText(readWholeFile(path, kind));
}

QStringList readDataFileLines(const QString& path) {
    return splitLines(decodeText(readBytes(path, kDataFileLimit)));
}

QString readDataFileText(const QString& path) {
    const QString text = decodeText(readBytes(path, kDataFileLimit));
    QString lines = splitLines(text).join(u'\n');
    if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        lines += u'\n';
    return lines;
}

void writeWholeFile(const QString& path, const QByteArray& bytes, FileKind kind) {
    writeFileAtomically(
        path, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); }, kind);
}

void Utf8Buffer::grow(qsizetype needed) {
    const qsizetype capacity = qMax(needed, 2 * m_capacity);
    std::unique_ptr<char[]> data(new char[size_t(capacity)]);
    std::copy(m_data.get(), m_data.get() + m_size, data.get());
    m_data = std::move(data);
    m_capacity = capacity;
}

void Utf8Buffer::append(QStringView text) {
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    // At most three bytes a code unit (a pair's four bytes are two units'), so that no
    // character needs a check of its own.
    reserveMore(3 * n);
    // ASCII, nearly all of a message, is copied a character a byte; each run of other
    // characters goes through the string class's own encoder, so that the bytes are its bytes.
    // A run ends only at an ASCII character, never inside a surrogate pair.
    char* out = m_data.get() + m_size;
    qsizetype i = 0;
    while (i < n) {
#ifdef __SSE2__
        // Sixteen characters at a time while all are ASCII: one check and one store.
        for (; i + 16 <= n; i += 16, out += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
            const __m128i high = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(short(0xFF80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
        }
#endif
        while (i < n && p[i] < 0x80)
            *out++ = char(p[i++]);
        if (i == n)
            break;
        qsizetype j = i;
        while (j < n && p[j] >= 0x80)
            ++j;
        const QByteArray encoded = text.sliced(i, j - i).toUtf8();
        out = std::copy(encoded.constBegin(), encoded.constEnd(), out);
        i = j;
    }
    m_size = out - m_data.get();
}

void writeTextLines(const QString& path, const QStringList& lines, FileKind kind) {
    // Streamed a line at a time: a large message is never held a second time as a whole.
    writeFileAtomically(
        path,
        [&lines](QIODevice& file) {
            QByteArray bytes;
            for (const QString& line : lines) {
                bytes.clear(); // keeps its capacity for the next line
                bytes += line.toUtf8();
                bytes += "\r\n";
                if (file.write(bytes) != bytes.size())
                    return false;
            }
            return true;
        },
        kind);
}

} // namespace core
