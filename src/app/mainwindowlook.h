#pragma once

class QColor;
class QComboBox;
class QFont;
class QLabel;
class QWidget;

// Hints show at once: the application's style with no wait before a hint. Set before the
// window's controls are made, it costs no second polish of every control.
void applyHintDelayStyle();

// Opens one of the lists that banners cover (templates, relays) under its banner, in the
// design's list font. The font is given at the first opening: set at start, it would load a
// face that nothing shows until then.
void openDesignList(QComboBox* list, QWidget* banner);

// A mode label: navy bold while its mode is on, grey bold italic while it is off.
void setModeLook(QLabel* label, bool on);
