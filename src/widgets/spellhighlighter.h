#pragma once

#include <QSyntaxHighlighter>

#include <functional>

class QPlainTextEdit;

// Underlines the misspelt words of the message's body as the user types: only the changed
// line is checked again. Header lines (up to the first empty line), quoted lines, links and
// addresses are left alone. A large paste or text set at once is checked where it is seen,
// as it comes into view, so that it is never slower to insert than without checking.
class SpellHighlighter : public QSyntaxHighlighter {
public:
    SpellHighlighter(QPlainTextEdit* editor, std::function<bool(const QString&)> isCorrect);

    void setChecking(bool on);
    bool isChecking() const { return m_on; }

protected:
    void highlightBlock(const QString& text) override;

private:
    void checkVisibleBlocks();
    void scheduleVisibleCheck();

    QPlainTextEdit* m_editor;
    std::function<bool(const QString&)> m_isCorrect;
    bool m_on = true;
    int m_budget = 0;         // words left to check before the event loop turns again
    bool m_scheduled = false; // a check of the blocks in view is queued
};
