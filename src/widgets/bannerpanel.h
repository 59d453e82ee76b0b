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

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
