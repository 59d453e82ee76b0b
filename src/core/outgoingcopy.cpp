/*
 * Turns a message into the lines that are sent and streams them into a LineSink. The constructors
 * cut the text into views, drop the chain line and prepare the encoded Subject; sendLines then
 * walks the views, either straight through or wrapped and joined when a margin is set. lines()
 * collects the result in a list, while writeTo() and write() pass it through FileSink, which
 * encodes and buffers it. Both ways share sendLines, so they give the same lines in the same
 * order.
 */
#include "core/outgoingcopy.h"

#include "core/headerchecks.h"
#include "core/subjectencoding.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "core/wrap.h"

namespace core {

namespace {

// UTF-8 into the file through a small buffer, each line encoded as writeTextLines encodes it
// whole (QString::toUtf8): a character whose two halves arrive in two pieces is encoded whole,
// and a lone half becomes "?".
class FileSink : public LineSink {
public:
    explicit FileSink(QIODevice& file) : m_file(file) {}
    void append(QStringView piece) override {
        if (piece.isEmpty())
            return;
        // A high half kept back from the previous piece is settled first: paired with a low half
        // that opens this piece, or else encoded alone. Only then may the rest of the piece
        // follow, or the characters would change order.
        if (m_heldHigh) {
            if (piece.front().isLowSurrogate()) {
                const char16_t pair[2] = {m_heldHigh, piece.front().unicode()};
                encode(QStringView(pair, 2));
                piece = piece.sliced(1);
            } else {
                encode(QStringView(&m_heldHigh, 1));
            }
            m_heldHigh = 0;
        }
        if (!piece.isEmpty() && piece.back().isHighSurrogate()) {
            m_heldHigh = piece.back().unicode();
            piece.chop(1);
        }
        // In slices, so that one long line never needs a buffer of its own size.
        while (!piece.isEmpty()) {
            qsizetype n = qMin(piece.size(), kSlice);
            // A slice must not end between two halves: if unit 16384 is a high half, the slice
            // stops at 16383 and the pair opens the next one.
            if (n < piece.size() && piece.at(n - 1).isHighSurrogate())
                --n;
            encode(piece.first(n));
            piece = piece.sliced(n);
        }
    }
    void endLine() override {
        if (m_heldHigh)
            encode(QStringView(&m_heldHigh, 1));
        m_heldHigh = 0;
        m_buffer.appendLineEnd();
        flushIfFull();
    }
    bool flush() {
        // A short write counts as a failure, and a failure sticks: nothing more is written after
        // it, but the buffer is still emptied so that it cannot grow.
        if (!m_failed)
            m_failed = m_file.write(m_buffer.bytes().data(), m_buffer.size()) != m_buffer.size();
        m_buffer.clear(); // keeps its memory for the next bytes
        return !m_failed;
    }
    bool failed() const { return m_failed; }

private:
    static constexpr qsizetype kSlice = 16 * 1024;
    static constexpr qsizetype kFlushAt = 64 * 1024;

    void encode(QStringView text) {
        m_buffer.append(text);
        flushIfFull();
    }
    void flushIfFull() {
        if (m_buffer.size() >= kFlushAt)
            flush();
    }

    QIODevice& m_file;
    Utf8Buffer m_buffer;
    // 0 means that no half is held; it can stand for that because it is not a surrogate.
    char16_t m_heldHigh = 0;
    bool m_failed = false;
};

} // namespace

// m_text is declared before m_lines, so it already holds the text when lineViews cuts views out of
// it. Swapping the two members would break this.
OutgoingCopy::OutgoingCopy(QString text) : m_text(std::move(text)), m_lines(lineViews(m_text)) {
    dropChainLine();
}

OutgoingCopy::OutgoingCopy(QString text, std::vector<QStringView> lines)
    : m_text(std::move(text)), m_lines(std::move(lines)) {
    Q_ASSERT(m_lines.empty() ||
             (m_lines.front().data() >= m_text.constData() &&
              m_lines.back().data() + m_lines.back().size() <= m_text.constData() + m_text.size()));
    dropChainLine();
}

void OutgoingCopy::dropChainLine() {
    const qsizetype chain = headerChainLine(m_lines);
    if (chain >= 0)
        m_lines.erase(m_lines.begin() + chain);
    // Looked up after the erase, because the subject's index must count in the same list that
    // sendLines walks.
    m_subject = std::make_shared<SubjectEncoding>(outgoingSubject(m_lines));
}

void OutgoingCopy::sendLines(LineSink& sink) const {
    // The Subject line goes out as its encoded lines (in this copy only).
    const qsizetype subject = m_subject ? m_subject->index : -1;
    // wrapAt raises its margin to at least 1, so 0 only means that no wrap was asked for.
    if (m_margin == 0) {
        for (std::size_t k = 0; k < m_lines.size(); ++k) {
            if (qsizetype(k) == subject) {
                for (const QString& line : m_subject->lines) {
                    sink.append(line);
                    sink.endLine();
                }
                continue;
            }
            sink.append(m_lines[k]);
            sink.endLine();
        }
        return;
    }
    // The header lines (lines of the header block that contain ": ") first and whole, then
    // every other line wrapped, all through the join.
    StreamingJoin join(sink);
    // The block runs up to and including the first blank line, or to the end of the text when
    // there is none. That blank line holds no ": ", so the later loop sends it after the headers.
    std::size_t blockEnd = 0;
    while (blockEnd < m_lines.size()) {
        const QStringView line = m_lines[blockEnd++];
        // blockEnd has already moved past this line, hence the minus one.
        if (qsizetype(blockEnd) - 1 == subject) {
            for (const QString& encoded : m_subject->lines)
                join.add(encoded);
        } else if (line.contains(QLatin1String(": "))) {
            join.add(line);
        }
        const TrimmedBounds b = trimmedBounds(line);
        if (b.begin == b.end)
            break;
    }
    std::vector<qsizetype> breaks;
    auto addWrapped = [&](QStringView line) {
        wrapBreaks(line, m_margin, breaks);
        if (breaks.empty()) {
            join.add(line);
            return;
        }
        const QStringView prefix = carriedPrefix(line, m_margin);
        join.add(line.first(breaks.front()));
        // Each break starts a new line that repeats the prefix: breaks 70 and 140 in a line of 200
        // units give 0-70, 70-140 and 140-200, the last two behind the prefix.
        for (std::size_t k = 0; k < breaks.size(); ++k) {
            const qsizetype to = k + 1 < breaks.size() ? breaks[k + 1] : line.size();
            join.add(prefix, line.sliced(breaks[k], to - breaks[k]));
        }
    };
    for (std::size_t k = 0; k < blockEnd; ++k)
        if (qsizetype(k) != subject && !m_lines[k].contains(QLatin1String(": ")))
            addWrapped(m_lines[k]);
    for (std::size_t k = blockEnd; k < m_lines.size(); ++k)
        addWrapped(m_lines[k]);
    join.finish();
}

QStringList OutgoingCopy::lines() const {
    LineListSink sink;
    sendLines(sink);
    return sink.lines;
}

bool OutgoingCopy::writeTo(QIODevice& device) const {
    FileSink sink(device);
    sendLines(sink);
    // Less than 64 KiB may still wait in the buffer; without this flush the end of the message
    // would be lost.
    return !sink.failed() && sink.flush();
}

void OutgoingCopy::write(const QString& path) const {
    writeFileAtomically(
        path, [this](QIODevice& file) { return writeTo(file); }, FileKind::Message);
}

} // namespace core
