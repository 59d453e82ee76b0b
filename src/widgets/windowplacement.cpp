#include "widgets/windowplacement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

void centreOnScreen(QWidget* window) {
    if (const QScreen* s = window->screen()) {
        QRect whole = window->frameGeometry();
        whole.moveCenter(s->availableGeometry().center());
        window->move(whole.topLeft());
    }
}
