#include "widgets/styledbutton.h"

StyledButton::StyledButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setFocusPolicy(Qt::TabFocus);
    applyLook();
}

void StyledButton::setLook(const Look& look) {
    m_look = look;
    applyLook();
}

void StyledButton::setDownState(bool down) {
    if (m_downState == down)
        return;
    m_downState = down;
    applyLook();
}

void StyledButton::applyLook() {
    const QString gradient =
        QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.5 %2, "
                       "stop:1 %3)")
            .arg(m_look.gradientTop.name(), m_look.gradientMiddle.name(),
                 m_look.gradientBottom.name());
    const QColor rest = m_downState ? m_look.borderPressed : m_look.borderRest;
    setStyleSheet(QStringLiteral("StyledButton { background: %1; border: 1px solid %2; "
                                 "border-radius: 4px; color: %3; padding: 0px; }"
                                 "StyledButton:hover { border-color: %4; }"
                                 "StyledButton:pressed { border-color: %5; }")
                      .arg(gradient, rest.name(), m_look.text.name(), m_look.borderHover.name(),
                           m_look.borderPressed.name()));
}
