#include "widgets/windowplacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void centreOnScreen(QWidget* window) {
    if (const QScreen* s = window->screen()) {
        QRect whole = window->frameGeometry();
        whole.moveCenter(s->availableGeometry().center());
        window->move(whole.topLeft());
    }
}

QPoint centredInside(const QRect& over, const QSize& size, const QRect& screen) {
    int left = over.left() + over.width() / 2 - size.width() / 2;
    int top = over.top() + over.height() / 2 - size.height() / 2;
    if (screen.isValid()) {
        // std::max last, so that a window larger than the screen keeps its top-left corner on it.
        left = std::max(std::min(left, screen.right() + 1 - size.width()), screen.left());
        top = std::max(std::min(top, screen.bottom() + 1 - size.height()), screen.top());
    }
    return {left, top};
}

void centreOver(QWidget* window, const QWidget* owner) {
    const QScreen* screen = owner ? owner->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect over = owner ? owner->frameGeometry() : area;
    // The window's own frame counts (move() places the frame): the whole of it stays on the
    // screen.
    window->move(centredInside(over, window->frameGeometry().size(), area));
}
