#pragma once

class QColor;
class QComboBox;
class QFont;
class QLabel;
class QWidget;
class TForm1;

// Hints show at once: the application's style with no wait before a hint. Set before the
// window's controls are made, it costs no second polish of every control.
void applyHintDelayStyle();

// Colours, fonts, limits and pictures of the main window's controls (the design's look).
void applyMainWindowLook(TForm1& form);

// The design's right-click menus, opened at the pointer from the controls they belong to.
// They replace the standard menus of those controls (Memo1's edit menu included).
void attachMainWindowMenus(TForm1& form);

// Opens one of the lists that banners cover (templates, relays) under its banner, in the
// design's list font. The font is given at the first opening: set at start, it would load a
// face that nothing shows until then.
void openDesignList(QComboBox* list, QWidget* banner);

// A mode label: navy bold while its mode is on, grey bold italic while it is off.
void setModeLook(QLabel* label, bool on);
