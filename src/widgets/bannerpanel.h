#pragma once

#include <QLabel>

// A borderless panel that shows a caption (a banner, a read-out or a clickable caption).
// Its caption is text(); a left click emits clicked().
class BannerPanel : public QLabel {
    Q_OBJECT
public:
    explicit BannerPanel(const QString& caption, QWidget* parent = nullptr);

    // Face colour, caption colour and caption font in one call.
    void setLook(const QColor& face, const QColor& text, const QFont& font);

    // A banner that stands for a drop-down list it covers: a Tab stop with a focus mark, and
    // Space, Enter, Down or F4 emit clicked(), as the keys that open a drop-down list.
    void setOpensFromKeyboard(bool opens);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_opensFromKeyboard = false;
};
