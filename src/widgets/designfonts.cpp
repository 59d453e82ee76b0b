#include "widgets/designfonts.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

QFont verdana(int pixels, bool bold) {
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, colour);
    colours.setColor(QPalette::Text, colour);
    colours.setColor(QPalette::ButtonText, colour);
    // The background the colour was chosen for, whatever the desktop's palette: an edit's or
    // a list's white field.
    colours.setColor(QPalette::Base, Qt::white);
    widget->setPalette(colours);
}
