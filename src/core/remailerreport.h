#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// The remailer's standard output turned into the report shown in the message area, piece by
// piece as it arrives, and judged on the way: nothing holds the whole output at once.
namespace core {

// Output shown at most. A report is for reading, and the message area holds several bytes for
// every byte it shows, so a remailer that floods its output must not fill it: what comes
// after this is still read and judged, then dropped, and a line says how much was not shown.
inline constexpr qsizetype kOutputCap = 8 * 1024 * 1024;

class RemailerReport {
public:
    explicit RemailerReport(qsizetype cap = kOutputCap);

    // Takes the next piece of output and returns the text it adds to the report: UTF-8
    // decoded (odd bytes become replacement characters), every line end made "\n". A CR at
    // the very end is held back until it is known whether an LF follows.
    QString take(QByteArrayView piece);

    // After the last piece: the rest of the report. A report that is not empty ends with a
    // line break; when output was dropped, a line saying so follows.
    QString finish();

    // "error" or "failed" (any letter case) occurred anywhere in the output, the dropped part
    // and words split between pieces included.
    bool failed() const { return m_failed; }
    bool truncated() const { return m_truncated; }

private:
    QString normalized(const QString& text);

    qsizetype m_cap;
    qsizetype m_shownBytes = 0;
    bool m_failed = false;
    bool m_truncated = false;
    qint64 m_droppedBytes = 0;
    bool m_droppedFailed = false;
    bool m_heldCr = false;
    QChar m_lastChar;  // the last character handed out, to end the report with a line break
    QByteArray m_tail; // the last bytes judged, so that a word cut between pieces is seen
    QStringDecoder m_decoder{QStringDecoder::Utf8};
};

// True when the remailer's output (raw bytes, UTF-8) reports a failure ("error" or "failed",
// any case).
bool remailerOutputFailed(QByteArrayView output);

} // namespace core
