#include "widgets/bannerpanel.h"

#include <QMouseEvent>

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

void BannerPanel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
