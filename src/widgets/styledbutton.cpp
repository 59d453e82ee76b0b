/*
 * Draws a push button entirely by itself: a rounded gradient face, a border that depends on the
 * state, a focus frame, and then a picture or the caption. The setters store what paintEvent()
 * reads and ask for a repaint. A button looks sunken while it is pressed or while its down state
 * is set, and the two are independent of each other.
 */
#include "widgets/styledbutton.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

StyledButton::StyledButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // The Tab key can bring the focus here, but a mouse click does not take it from another
    // control.
    setFocusPolicy(Qt::TabFocus);
    // Repaint on pointer enter/leave so that the border follows the pointer.
    setAttribute(Qt::WA_Hover);
    QFont captionFont(QStringLiteral("Verdana"));
    captionFont.setPixelSize(11);
    // Set, not inherited: a window's bold default font must not reach the caption.
    captionFont.setBold(false);
    setFont(captionFont);
}

void StyledButton::setLook(const Look& look) {
    m_look = look;
    update();
}

void StyledButton::setDownState(bool down) {
    if (m_downState == down)
        return;
    m_downState = down;
    update();
}

// The picture replaces the text whenever the caption equals this string exactly, so one button can
// hold a picture for each of several captions. A null picture brings the text back.
void StyledButton::setCaptionPicture(const QString& caption, const QPixmap& picture) {
    m_pictures.insert(caption, picture);
    update();
}

void StyledButton::setCaptionAtTop(bool atTop) {
    m_captionAtTop = atTop;
    update();
}

QColor StyledButton::currentBorder() const {
    // Pressed or down comes before hover, so the pointer over a sunken button does not change its
    // border.
    if (isDown() || m_downState)
        return m_look.borderPressed;
    if (underMouse())
        return m_look.borderHover;
    return m_look.borderRest;
}

void StyledButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier, which must not count; with Ctrl, Shift
    // or Alt the key goes to the base class.
    const Qt::KeyboardModifiers others = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && others == Qt::NoModifier) {
        // Whether or not the button is a dialog's default: the focused one is what Enter means.
        if (!event->isAutoRepeat())
            click();
        // Repeats of a held key are accepted without a click, so they do not travel on to the
        // parent.
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void StyledButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the border on
    // whole pixels inside the button: 100 by 24 gives a face of 99 by 23.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool sunken = isDown() || m_downState;
    // A pressed or down button shows its gradient upside down, the usual sunken look.
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0.0, sunken ? m_look.gradientBottom : m_look.gradientTop);
    gradient.setColorAt(0.5, m_look.gradientMiddle);
    gradient.setColorAt(1.0, sunken ? m_look.gradientTop : m_look.gradientBottom);

    QPainterPath outline;
    // Small buttons get rounder limits: a face 23 high keeps the radius 4, one 11 high gets 2.75.
    const qreal radius = qMin<qreal>(4.0, qMin(face.width(), face.height()) / 4.0);
    outline.addRoundedRect(face, radius, radius);
    painter.fillPath(outline, gradient);
    painter.setPen(QPen(currentBorder(), 1.0));
    painter.drawPath(outline);

    if (hasFocus()) {
        // Keyboard users see where the focus is.
        painter.setPen(QPen(m_look.text, 1.0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(face.adjusted(2.0, 2.0, -2.0, -2.0), radius / 2, radius / 2);
    }

    const QRect inner = rect().adjusted(2, 1, -2, -1);
    const QPixmap picture = m_pictures.value(text());
    if (!picture.isNull()) {
        // The size in logical pixels: a picture 200 pixels wide with a device pixel ratio of 2
        // takes up 100.
        const QSize size = picture.deviceIndependentSize().toSize();
        QRect target(QPoint(0, 0), size);
        target.moveCenter(inner.center());
        if (m_captionAtTop)
            target.moveTop(inner.top());
        painter.drawPixmap(target, picture);
        // With a picture neither the caption nor the disabled text colour is drawn.
        return;
    }
    QColor textColour = m_look.text;
    if (!isEnabled())
        textColour = palette().color(QPalette::Disabled, QPalette::ButtonText);
    painter.setPen(textColour);
    painter.setFont(font());
    const Qt::Alignment vertical = m_captionAtTop ? Qt::AlignTop : Qt::AlignVCenter;
    // TextShowMnemonic underlines the letter after an & instead of drawing the & itself.
    painter.drawText(inner, int(Qt::AlignHCenter | vertical | Qt::TextShowMnemonic), text());
}
