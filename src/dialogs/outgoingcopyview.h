#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// "Outgoing copy": shows, read-only, the text a send would hand to the remailer now, so that
// the user can see what goes out (no Chain line, wrapped at the margin) before sending.
class OutgoingCopyView : public QDialog {
    Q_OBJECT
public:
    explicit OutgoingCopyView(QWidget* parent = nullptr);

    // Shows the text in the given font (the message area's), scrolled to the top.
    void showCopy(const QString& text, const QFont& font);

    QPlainTextEdit* text() const { return m_text; }

private:
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_close = nullptr;
};
