#pragma once

#include <QString>
#include <QStringList>

// Whole-list forms of the client's text rules, built on the same core functions: the tests,
// benchmarks and fuzz targets compare the streaming forms the client uses against them and
// write their expectations with them. Qt Core only.
namespace oracle {

// The wrap of one line as the lines it becomes: core::wrapBreaks's pieces, every further one
// after core::carriedPrefix (margin below 1 taken as 1).
QStringList wrapLine(const QString& line, int margin);

// core::StreamingJoin over a whole list.
QStringList joinSplitTokens(const QStringList& lines);

// The whole wrap of an outgoing message: the header lines (lines of the header block, up to
// and including the first line whose trimmed text is empty, that contain ": ") first and
// unwrapped; every other line after them, wrapped; then split tokens joined.
QStringList wrapMessageLines(const QStringList& lines, int margin);

// The message without the "Chain:" line of its header block (core::headerChainLine).
QStringList outgoingCopy(const QStringList& lines);

// core::emptyHeaderFailure and core::headerChainLine over a list of lines.
QString emptyHeaderFailure(const QStringList& lines);
qsizetype headerChainLine(const QStringList& lines);

// core::remailerOutputFailed over text: "error" or "failed" in any ASCII letter case.
bool remailerOutputFailed(const QString& output);

} // namespace oracle
