#pragma once

class QPoint;
class QRect;
class QSize;
class QWidget;

// Puts the whole window, its frame included, in the middle of its screen's free area.
void centreOnScreen(QWidget* window);

// Where a window of this size goes to stand centred over the area `over`, moved as little as
// needed to lie wholly inside `screen` (its top-left corner wins when it is larger).
QPoint centredInside(const QRect& over, const QSize& size, const QRect& screen);

// Centres the window over `owner`'s outer frame, wholly on the screen `owner` is on; without
// an owner, in the middle of the window's own screen.
void centreOver(QWidget* window, const QWidget* owner);
