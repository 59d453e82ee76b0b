#pragma once

class QWidget;

// Puts the whole window, its frame included, in the middle of its screen's free area.
void centreOnScreen(QWidget* window);
