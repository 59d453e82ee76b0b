#include "widgets/spellhighlighter.h"

#include "core/spelling.h"
#include "core/textlines.h"

#include <QTextCharFormat>

namespace {

// The block's state: whether the body has begun at or above it.
constexpr int kInHeaders = 0;
constexpr int kInBody = 1;

} // namespace

SpellHighlighter::SpellHighlighter(QTextDocument* document,
                                   std::function<bool(const QString&)> isCorrect)
    : QSyntaxHighlighter(document), m_isCorrect(std::move(isCorrect)) {}

void SpellHighlighter::setChecking(bool on) {
    if (m_on == on)
        return;
    m_on = on;
    rehighlight();
}

void SpellHighlighter::highlightBlock(const QString& text) {
    const bool inBody = previousBlockState() == kInBody;
    if (!inBody) {
        // The first empty line ends the headers; it and the headers are not checked.
        const core::TrimmedBounds bounds = core::trimmedBounds(text);
        setCurrentBlockState(bounds.begin == bounds.end ? kInBody : kInHeaders);
        return;
    }
    setCurrentBlockState(kInBody);
    if (!m_on)
        return;
    QTextCharFormat misspelt;
    misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    misspelt.setUnderlineColor(Qt::red);
    // A line broken with Shift+Enter is a line of its own: a quote mark may start it.
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype to = text.indexOf(QChar::LineSeparator, from);
        if (to < 0)
            to = text.size();
        const QStringView line = QStringView(text).mid(from, to - from);
        for (const core::WordRange& word : core::checkableWords(line)) {
            if (!m_isCorrect(line.mid(word.start, word.length).toString()))
                setFormat(int(from + word.start), int(word.length), misspelt);
        }
        from = to + 1;
    }
}
