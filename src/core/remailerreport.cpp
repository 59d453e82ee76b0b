#include "core/remailerreport.h"

#include "core/textlines.h"

#include <QLocale>

namespace core {

namespace {
// Longer than either failure word, so that one cut between two pieces is always seen whole.
constexpr qsizetype kJudgeOverlap = 8;
} // namespace

RemailerReport::RemailerReport(qsizetype cap) : m_cap(cap) {}

QString RemailerReport::normalized(const QString& text) {
    // Lines as the one splitter sees them, joined again with "\n".
    QString out = splitLines(text).join(u'\n');
    if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        out += u'\n';
    if (!out.isEmpty())
        m_lastChar = out.back();
    return out;
}

QString RemailerReport::take(QByteArrayView piece) {
    if (piece.isEmpty())
        return QString();
    QByteArray judged = m_tail;
    judged.append(piece.data(), piece.size());
    const bool failedHere = remailerOutputFailed(QByteArrayView(judged));
    m_failed = m_failed || failedHere;
    m_tail = judged.right(kJudgeOverlap);

    const qsizetype room = m_cap - m_shownBytes;
    if (piece.size() > room) {
        m_truncated = true;
        // The dropped part, with the few bytes before it, for the note about what is not shown.
        const qsizetype dropped = piece.size() - qMax<qsizetype>(room, 0);
        m_droppedBytes += dropped;
        m_droppedFailed =
            m_droppedFailed || (failedHere && remailerOutputFailed(QByteArrayView(judged).last(
                                                  qMin(judged.size(), dropped + kJudgeOverlap))));
        piece = piece.first(qMax<qsizetype>(room, 0));
    }
    m_shownBytes += piece.size();
    if (piece.isEmpty())
        return QString();

    QString text = m_decoder.decode(piece);
    if (m_heldCr) {
        text.prepend(u'\r');
        m_heldCr = false;
    }
    if (text.endsWith(u'\r')) {
        text.chop(1);
        m_heldCr = true;
    }
    return normalized(text);
}

QString RemailerReport::finish() {
    QString rest;
    if (m_heldCr) {
        m_heldCr = false;
        rest = normalized(QStringLiteral("\r"));
    }
    if (!m_lastChar.isNull() && m_lastChar != u'\n') {
        rest += u'\n';
        m_lastChar = u'\n';
    }
    if (m_truncated)
        // The note names a failure found in the dropped part, so the report shows it too.
        rest += QStringLiteral("[The remailer wrote %1 more than the %2 shown; that part was "
                               "read and checked for errors too%3.]\n")
                    .arg(QLocale::c().formattedDataSize(m_droppedBytes, 1,
                                                        QLocale::DataSizeTraditionalFormat),
                         QLocale::c().formattedDataSize(m_shownBytes, 1,
                                                        QLocale::DataSizeTraditionalFormat),
                         m_droppedFailed ? QStringLiteral(" and reports an error") : QString());
    return rest;
}

bool remailerOutputFailed(QByteArrayView output) {
    // Both words are ASCII, so a byte search over UTF-8 finds exactly what a text search does.
    const QByteArray lower = lowerAsciiBytes(output.toByteArray());
    return lower.contains("error") || lower.contains("failed");
}

} // namespace core
