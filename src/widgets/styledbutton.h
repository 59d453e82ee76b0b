#pragma once

#include <QColor>
#include <QPushButton>

// A push button with rounded corners, a two-part vertical gradient and a border colour for
// rest, pointer over and pressed. A toggle button keeps a "down" state that only its
// handler flips (isDownState / setDownState); clicking does not change it by itself.
class StyledButton : public QPushButton {
    Q_OBJECT
public:
    struct Look {
        QColor gradientTop = QColor(0xDD, 0xD7, 0x99);
        QColor gradientMiddle = QColor(0xD3, 0xC9, 0x8C);
        QColor gradientBottom = QColor(0xBC, 0xAD, 0x73);
        QColor borderRest = QColor(0x00, 0x00, 0x80);
        QColor borderHover = QColor(0xFF, 0xCF, 0x00);
        QColor borderPressed = QColor(0xFF, 0xCF, 0x00);
        QColor text = QColor(0x00, 0x00, 0x40);
    };

    explicit StyledButton(const QString& caption, QWidget* parent = nullptr);

    void setLook(const Look& look);
    const Look& look() const { return m_look; }

    bool isDownState() const { return m_downState; }
    void setDownState(bool down);

private:
    void applyLook();

    Look m_look;
    bool m_downState = false;
};
