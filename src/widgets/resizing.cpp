/*
 * Keeps the controls of a resizable window in place relative to the size it was designed for, and
 * keeps the window on its screen. A resize reaches eventFilter(), which calls apply(); that works
 * out each control's share of the change and hands it to place(), which moves the control by the
 * difference from what it applied before. keepOnScreen() runs at the first activation after a
 * show.
 */
#include "widgets/resizing.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

DesignLayout::DesignLayout(QWidget* window, QSize designSize)
    : QObject(window), m_window(window), m_designSize(designSize) {
    window->installEventFilter(this);
}

void DesignLayout::follow(QWidget* control, Follow horizontal, Follow vertical) {
    m_rules.append({control, horizontal, vertical});
    // Applied at once, so a control added when the window is no longer at its design size is
    // placed correctly too.
    apply();
}

void DesignLayout::setCustomRule(std::function<void(QSize)> rule) {
    m_custom = std::move(rule);
    apply();
}

void DesignLayout::place(QWidget* control, QPoint shift, QSize growth) {
    Applied& applied = m_applied[control];
    if (applied.shift == shift && applied.growth == growth)
        return;
    QRect now = control->geometry();
    // Only the difference is applied: a shift that goes from 10 to 30 moves the control by 20 from
    // where it stands now. A control seen for the first time starts from zero shift and growth.
    now.translate(shift - applied.shift);
    now.setSize(now.size() + growth - applied.growth);
    applied = {shift, growth};
    control->setGeometry(now);
}

void DesignLayout::apply() {
    // Negative when the window is smaller than its design, so controls then move back or shrink.
    const QSize change = m_window->size() - m_designSize;
    const auto share = [](Follow follow, int whole) {
        switch (follow) {
        case Move:
            return std::pair{whole, 0};
        case Centre:
            // Integer division rounds toward zero: a change of 7 moves by 3, and -7 by -3.
            return std::pair{whole / 2, 0};
        case Grow:
            return std::pair{0, whole};
        case Stay:
            break;
        }
        return std::pair{0, 0};
    };
    for (const Rule& rule : std::as_const(m_rules)) {
        // The control was deleted; its rule stays in the list and is passed over.
        if (!rule.control)
            continue;
        const auto [dx, dw] = share(rule.horizontal, change.width());
        const auto [dy, dh] = share(rule.vertical, change.height());
        place(rule.control, QPoint(dx, dy), QSize(dw, dh));
    }
    if (m_custom)
        m_custom(change);
}

bool DesignLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        if (event->type() == QEvent::Resize) {
            apply();
        } else if (event->type() == QEvent::Show) {
            m_refitPending = true;
        } else if (event->type() == QEvent::WindowActivate && m_refitPending) {
            // The window system's frame is known once the window is up: a frame that reaches
            // off the screen is brought back now.
            m_refitPending = false;
            keepOnScreen(m_window);
        }
    }
    return false;
}

DesignLayout* makeResizable(QWidget* window, QSize designSize, QSize minimum) {
    Qt::WindowFlags flags = window->windowFlags();
    flags &= ~Qt::MSWindowsFixedSizeDialogHint;
    flags |= Qt::WindowMaximizeButtonHint;
    // Qt hides a visible window when its flags change, so this belongs before the window is shown.
    window->setWindowFlags(flags);
    window->setMinimumSize(minimum);
    // Lifts the upper limit that a fixed size has set; without it the window could not grow.
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(designSize);
    return new DesignLayout(window, designSize);
}

void keepOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || window->isMaximized() || window->isFullScreen())
        return;
    const QRect free = screen->availableGeometry();
    QMargins frame;
    if (const QWindow* handle = window->windowHandle())
        frame = handle->frameMargins();
    const QSize room(free.width() - frame.left() - frame.right(),
                     free.height() - frame.top() - frame.bottom());
    // The minimum size is applied last and wins, so a window may stay larger than the free area.
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    const QSize whole(size.width() + frame.left() + frame.right(),
                      size.height() + frame.top() + frame.bottom());
    QPoint corner = window->pos(); // the frame's top-left corner
    // right() is the last pixel inside, hence the + 1. With a free area from 0 to 1919 and a whole
    // width of 800, x = 1500 becomes 1920 - 800 = 1120. The left edge is applied last, so a window
    // that is too wide keeps its left side visible.
    corner.setX(std::max(std::min(corner.x(), free.right() + 1 - whole.width()), free.left()));
    corner.setY(std::max(std::min(corner.y(), free.bottom() + 1 - whole.height()), free.top()));
    if (corner != window->pos())
        window->move(corner);
}
