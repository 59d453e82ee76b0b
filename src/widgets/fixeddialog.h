#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

class QDialog;
class QPlainTextEdit;
class QWidget;

// The look shared by the small windows that show a data file: a fixed-size dialog whose
// title bar has no buttons (it closes through its own buttons), filled with one colour.
void setUpFixedDialog(QDialog* dialog, QSize size, const QColor& face);

// A text area for a whole file: Courier New 15 pixels, no word wrap, both scroll bars, and
// Tab moving on to the window's buttons (the files hold no tabs), so the keyboard reaches them.
QPlainTextEdit* newFileTextArea(QWidget* parent, const QString& name, const QRect& geometry);
