#pragma once

#include <QList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QWidget;

// Labels placed by hand keep the size of their text: after every change of caption or font
// (a caption change is seen through the request it posts to the parent), and when shown.
// afterFit runs after each fit, to move the neighbours of a label that grew.
void keepLabelsFitted(QWidget* parent, const QList<QLabel*>& labels,
                      const std::function<void()>& afterFit = {});

// Tab stops every columns characters of the text area's font, now and after a font change.
void keepTabStops(QPlainTextEdit* edit, int columns);
