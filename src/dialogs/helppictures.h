#pragma once

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QStringList>

class QWidget;

// Help pictures made from the live main window: its image, scaled into the picture, with a
// label and a leader line on each named control, so that they always match the window.

// One label: the object names of the controls it explains (one leader line to each), the
// label text, and the point of each control the leader line ends at (fractions of its width
// and height).
struct Callout {
    QStringList controls;
    QString text;
    QPointF anchor = QPointF(0.5, 0.5);
};

struct HelpPictureLayout {
    QSize size;               // of the picture
    qreal scale = 0.6;        // of the window's image in it
    int labelFontPixels = 10; // Verdana
    int labelWidth = 150;     // widest label before its text wraps
};

// The window's image with its message area covered by cover (drawn in the area's place,
// readable at full size: instructions or an example), and the labels placed around it
// where they overlap neither each other nor the other labels' leader lines.
QPixmap annotatedWindowPicture(QWidget* window, const QString& messageAreaName,
                               const QString& cover, const QList<Callout>& callouts,
                               const HelpPictureLayout& layout);
