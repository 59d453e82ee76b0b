/*
 * Builds a read-only text window once and refills it on each call of showCopy, which replaces the
 * text and font left by the call before. The child widgets belong to the dialog through Qt's
 * parent links.
 */
#include "dialogs/outgoingcopyview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

OutgoingCopyView::OutgoingCopyView(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OutgoingCopyView"));
    setWindowTitle(QStringLiteral("Outgoing copy"));
    resize(700, 520);
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(
        QStringLiteral("What Send would write now. Nothing has been sent, written or archived."),
        this);
    layout->addWidget(note);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("OutgoingCopyText"));
    m_text->setReadOnly(true);
    // The copy's own lines: the view must not fold them into lines that are not there.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Must follow setReadOnly, which sets these flags itself and would drop the keyboard
    // selection.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(m_text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("OutgoingCopyClose"));
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
}

void OutgoingCopyView::showCopy(const QString& text, const QFont& font) {
    m_text->setFont(font);
    m_text->setPlainText(text);
    // Does not block. For a view that is already open, show changes nothing, so raise and
    // activateWindow bring it to the front.
    show();
    raise();
    activateWindow();
    m_text->setFocus(Qt::OtherFocusReason);
}
