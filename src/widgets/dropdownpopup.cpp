/*
 * Opens a combo box's popup the ordinary way, then moves the window that holds its view against
 * another control, within the free area of that control's screen.
 */
#include "widgets/dropdownpopup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>

void showDropDownUnder(QComboBox* list, QWidget* cover) {
    list->showPopup();
    QWidget* popup = list->view()->window();
    if (!popup || popup == list->window() || !popup->isVisible())
        return;
    QRect place = popup->geometry();
    const QPoint topLeft = cover->mapToGlobal(QPoint(0, 0));
    place.moveTopLeft(QPoint(topLeft.x(), topLeft.y() + cover->height()));
    if (const QScreen* screen = cover->screen()) {
        const QRect free = screen->availableGeometry();
        // Flips above only if the whole list fits there; otherwise it stays below, even when cut
        // off.
        if (place.bottom() > free.bottom() && topLeft.y() - place.height() >= free.top())
            place.moveBottom(topLeft.y() - 1);
        if (place.right() > free.right())
            place.moveRight(free.right());
        // Checked last, so a popup wider than the screen keeps its left edge visible.
        if (place.left() < free.left())
            place.moveLeft(free.left());
    }
    popup->setGeometry(place);
}
