#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

namespace core {

class LineSink;
struct SubjectEncoding;

// The outgoing copy of a message: the message without the "Chain:" line of its header block
// (headerChainLine), its Subject as encoded words (outgoingSubject), wrapped at a margin once
// wrapAt() asks for it. It keeps the message text and where each line lies; the wrap and the join
// of split tokens are applied line by line while the copy is written, so that no second copy of the
// lines is ever built.
class OutgoingCopy {
public:
    OutgoingCopy() = default;
    explicit OutgoingCopy(QString text);
    // The same with the text's lines as lineViews(text) gives them (views into text, which
    // moving the string keeps valid), so that a send splits its text once.
    OutgoingCopy(QString text, std::vector<QStringView> lines);

    // The copy is written wrapped as wrapMessageLines() wraps it at this margin.
    void wrapAt(int margin) { m_margin = qMax(margin, 1); }

    bool isEmpty() const { return m_lines.empty(); }

    // The lines as they will be written.
    QStringList lines() const;

    // Writes the lines with CR LF after every line, UTF-8 without byte-order mark, replacing
    // the file atomically: the bytes writeTextLines(path, lines()) writes. Throws
    // core::Failure with the path and the system's reason.
    void write(const QString& path) const;

    // The same bytes into an open device; false when a write failed.
    bool writeTo(QIODevice& device) const;

private:
    void dropChainLine();
    void sendLines(LineSink& sink) const;

    QString m_text;
    std::vector<QStringView> m_lines; // into m_text
    int m_margin = 0;                 // 0: not wrapped
    // A subject outside ASCII goes out as encoded words when the UTF-8 headers are there.
    std::shared_ptr<const SubjectEncoding> m_subject;
};

// The message without the "Chain:" line of its header block.
QStringList outgoingCopy(const QStringList& lines);

} // namespace core
