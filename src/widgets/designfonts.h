#pragma once

class QColor;
class QFont;
class QWidget;

// The design's Verdana at a pixel size, bold or not (every window's captions and labels).
QFont verdana(int pixels, bool bold = false);

// Sets the colour of a control's text (label, edit and button text alike).
void setTextColour(QWidget* widget, const QColor& colour);
