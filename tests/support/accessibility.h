#pragma once

#include <QStringList>

class QWidget;

// The visible controls of a window, walked generically (every visible child, however the
// window grows), that assistive tools would announce without a name a person understands:
// an empty name, or one without two letters ("?", "R", "1"). One line per control:
// "<objectName> (<class>): <name>". Containers without meaning of their own (plain panels
// and frames) and the toolkit's inner parts of a control (a combo box's edit, a scroll
// area's viewport) are skipped.
QStringList controlsWithoutName(QWidget* window);

// The name assistive tools announce for the widget.
QString announcedName(QWidget* widget);
