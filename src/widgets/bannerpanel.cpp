#include "widgets/bannerpanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

BannerPanel::BannerPanel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    // A caption is shown as written, never interpreted as markup.
    setTextFormat(Qt::PlainText);
}

void BannerPanel::setLook(const QColor& face, const QColor& text, const QFont& font) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, face);
    colours.setColor(QPalette::WindowText, text);
    setPalette(colours);
    setFont(font);
}

void BannerPanel::setOpensFromKeyboard(bool opens) {
    m_opensFromKeyboard = opens;
    setFocusPolicy(opens ? Qt::TabFocus : Qt::NoFocus);
}

void BannerPanel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void BannerPanel::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers others = event->modifiers() & ~Qt::KeypadModifier;
    const bool opening = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                         event->key() == Qt::Key_Enter || event->key() == Qt::Key_Down ||
                         event->key() == Qt::Key_F4;
    // Alt+Down opens a drop-down list too; other modified keys are not ours.
    const bool plain =
        others == Qt::NoModifier || (event->key() == Qt::Key_Down && others == Qt::AltModifier);
    if (m_opensFromKeyboard && opening && plain) {
        event->accept();
        if (!event->isAutoRepeat())
            emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void BannerPanel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // Keyboard users see where the focus is: a dotted frame in the caption's colour, inside
    // the banner's edge.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1.0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
}
