/*
 * Computes wrapping, token joining and header checks over a complete list of lines with the core
 * functions. wrapMessageLines sorts the lines of the header block, sends all but the header lines
 * through wrapLine and hands the result to joinSplitTokens. No state is kept between calls.
 */
#include "support/oracles.h"

#include "core/headerchecks.h"
#include "core/textlines.h"
#include "core/wrap.h"

#include <vector>

namespace oracle {

namespace {

// The views point into the strings of the list, so the list must outlive the vector.
std::vector<QStringView> viewsOf(const QStringList& lines) {
    return std::vector<QStringView>(lines.cbegin(), lines.cend());
}

} // namespace

QStringList wrapLine(const QString& line, int margin) {
    margin = qMax(margin, 1);
    std::vector<qsizetype> breaks;
    core::wrapBreaks(line, margin, breaks);
    if (breaks.empty())
        return {line};
    const QString prefix = core::carriedPrefix(line, margin).toString();
    QStringList out;
    qsizetype from = 0;
    // Each piece runs from the previous break to this one. With breaks 10 and 18 in a line of 25
    // characters the pieces are 0-10 bare, then 10-18 and 18-25 behind the prefix.
    for (const qsizetype to : breaks) {
        out.append((from > 0 ? prefix : QString()) + line.mid(from, to - from));
        from = to;
    }
    out.append(prefix + line.mid(from));
    return out;
}

QStringList joinSplitTokens(const QStringList& lines) {
    core::LineListSink sink;
    sink.lines.reserve(lines.size());
    core::StreamingJoin join(sink);
    for (const QString& line : lines)
        join.add(line);
    join.finish();
    return sink.lines;
}

QStringList wrapMessageLines(const QStringList& lines, int margin) {
    QStringList headers;
    QStringList others;
    qsizetype k = 0;
    for (; k < lines.size(); ++k) {
        const QString& line = lines.at(k);
        if (line.contains(QLatin1String(": ")))
            headers.append(line);
        else
            others.append(line);
        // The line that ends the block is already stored; stepping past it keeps the last loop
        // from adding it twice. Without such a line k reaches the end and that loop adds nothing.
        if (core::trimmed(line).isEmpty()) {
            ++k;
            break;
        }
    }
    QStringList wrapped = headers;
    for (const QString& line : std::as_const(others))
        wrapped += wrapLine(line, margin);
    for (; k < lines.size(); ++k)
        wrapped += wrapLine(lines.at(k), margin);
    return joinSplitTokens(wrapped);
}

QStringList outgoingCopy(const QStringList& lines) {
    QStringList copy = lines;
    const qsizetype chain = headerChainLine(lines);
    if (chain >= 0)
        copy.removeAt(chain);
    return copy;
}

QString emptyHeaderFailure(const QStringList& lines) {
    return core::emptyHeaderFailure(viewsOf(lines));
}

qsizetype headerChainLine(const QStringList& lines) {
    return core::headerChainLine(viewsOf(lines));
}

bool remailerOutputFailed(const QString& output) {
    const QString lower = core::lowerAscii(output);
    return lower.contains(u"error") || lower.contains(u"failed");
}

} // namespace oracle
