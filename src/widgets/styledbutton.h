#pragma once

#include "widgets/designcolours.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QPushButton>

// A push button with rounded corners, a two-part vertical gradient and a border colour for
// rest, pointer over and pressed, painted by itself so that it looks the same under every
// platform style. A toggle button keeps a "down" state that only its handler flips
// (isDownState / setDownState); clicking does not change it by itself.
class StyledButton : public QPushButton {
    Q_OBJECT
public:
    struct Look {
        QColor gradientTop = QColor(0xDD, 0xD7, 0x99);
        QColor gradientMiddle = QColor(0xD3, 0xC9, 0x8C);
        QColor gradientBottom = QColor(0xBC, 0xAD, 0x73);
        QColor borderRest = design::kNavy;
        QColor borderHover = QColor(0xFF, 0xCF, 0x00);
        QColor borderPressed = QColor(0xFF, 0xCF, 0x00);
        QColor text = QColor(0x00, 0x00, 0x40);
    };

    // The caption is drawn in Verdana 11 px unless the caller sets another font.
    explicit StyledButton(const QString& caption, QWidget* parent = nullptr);

    void setLook(const Look& look);
    const Look& look() const { return m_look; }

    bool isDownState() const { return m_downState; }
    void setDownState(bool down);

    // While text() equals caption, the picture is drawn in place of it. The caption itself
    // stays the button's text, so a caption that is a state ("0"/"1") can show as a glyph.
    void setCaptionPicture(const QString& caption, const QPixmap& picture);
    QPixmap captionPicture() const { return m_pictures.value(text()); }

    // Draw the caption at the top edge instead of in the middle.
    void setCaptionAtTop(bool atTop);

    // The border colour for the current state (rest, pointer over, pressed or down).
    QColor currentBorder() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter presses the focused button, as it does a native one; Space is handled by the base.
    void keyPressEvent(QKeyEvent* event) override;

private:
    Look m_look;
    bool m_downState = false;
    bool m_captionAtTop = false;
    QHash<QString, QPixmap> m_pictures;
};
