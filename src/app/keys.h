#pragma once

class QWidget;
class StyledButton;

// The keys of a window opened from the main window: Ctrl+S presses `save` (when given), F1
// opens the help; when the window closes, the focus goes back into the message area.
void addDataWindowKeys(QWidget* window, StyledButton* save);
