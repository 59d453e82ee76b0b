#include "widgets/spellhighlighter.h"

#include "core/spelling.h"
#include "core/textlines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTimer>

namespace {

// The block's state: whether the body has begun at or above it.
constexpr int kInHeaders = 0;
constexpr int kInBody = 1;

// Words checked per turn of the event loop: typing checks a line of a few; a paste of
// megabytes checks its first lines now and the rest as they are seen.
constexpr int kWordBudget = 2000;

// A block whose words were not checked yet (the budget ran out while it was formatted).
class Unchecked : public QTextBlockUserData {};

} // namespace

SpellHighlighter::SpellHighlighter(QPlainTextEdit* editor,
                                   std::function<bool(const QString&)> isCorrect)
    : QSyntaxHighlighter(editor->document()), m_editor(editor), m_isCorrect(std::move(isCorrect)),
      m_budget(kWordBudget) {
    connect(editor, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        if (dy != 0)
            scheduleVisibleCheck();
    });
}

void SpellHighlighter::setChecking(bool on) {
    if (m_on == on)
        return;
    m_on = on;
    rehighlight();
}

void SpellHighlighter::scheduleVisibleCheck() {
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        m_budget = kWordBudget;
        checkVisibleBlocks();
    });
}

void SpellHighlighter::checkVisibleBlocks() {
    const QRect view = m_editor->viewport()->rect();
    QTextBlock block = m_editor->cursorForPosition(view.topLeft()).block();
    const QTextBlock last = m_editor->cursorForPosition(view.bottomRight()).block();
    for (; block.isValid(); block = block.next()) {
        if (dynamic_cast<Unchecked*>(block.userData()))
            rehighlightBlock(block);
        if (block == last)
            break;
    }
}

void SpellHighlighter::highlightBlock(const QString& text) {
    const bool inBody = previousBlockState() == kInBody;
    if (!inBody) {
        // The first empty line ends the headers; it and the headers are not checked.
        const core::TrimmedBounds bounds = core::trimmedBounds(text);
        setCurrentBlockState(bounds.begin == bounds.end ? kInBody : kInHeaders);
        setCurrentBlockUserData(nullptr);
        return;
    }
    setCurrentBlockState(kInBody);
    if (!m_on) {
        setCurrentBlockUserData(nullptr);
        return;
    }
    if (m_budget <= 0) {
        setCurrentBlockUserData(new Unchecked);
        scheduleVisibleCheck();
        return;
    }
    setCurrentBlockUserData(nullptr);
    if (m_budget == kWordBudget)
        scheduleVisibleCheck(); // the budget comes back at the next turn of the event loop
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
        const std::vector<core::WordRange> words = core::checkableWords(line);
        m_budget -= int(words.size());
        for (const core::WordRange& word : words) {
            if (!m_isCorrect(line.mid(word.start, word.length).toString()))
                setFormat(int(from + word.start), int(word.length), misspelt);
        }
        from = to + 1;
    }
}
