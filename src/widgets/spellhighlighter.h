#pragma once

#include <QSyntaxHighlighter>

#include <functional>

// Underlines the misspelt words of the message's body as the user types: only the changed
// line is checked again. Header lines (up to the first empty line), quoted lines, links and
// addresses are left alone.
class SpellHighlighter : public QSyntaxHighlighter {
public:
    SpellHighlighter(QTextDocument* document, std::function<bool(const QString&)> isCorrect);

    void setChecking(bool on);
    bool isChecking() const { return m_on; }

protected:
    void highlightBlock(const QString& text) override;

private:
    std::function<bool(const QString&)> m_isCorrect;
    bool m_on = true;
};
