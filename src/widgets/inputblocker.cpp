/*
 * Filters the events of the whole application while an object lives, so that painting and timers
 * go on but user input is dropped. Each event passes through eventFilter(), which lets mouse and
 * wheel input through only where reachesStopButton() or reachesScrolling() agrees, and turns
 * Escape and close requests into a call of the stop function. Qt offers a mouse event first to the
 * native window and then to a widget, so both helpers must accept it at both stages.
 */
#include "widgets/inputblocker.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

InputBlocker::InputBlocker() {
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::InputBlocker(QAbstractButton* stopButton, std::function<void()> onStop)
    : m_stopButton(stopButton), m_stopWindow(stopButton ? stopButton->window() : nullptr),
      m_onStop(std::move(onStop)) {
    // The blocker is the connection's context, so the button no longer calls onStop once the
    // blocker is gone.
    if (m_stopButton && m_onStop)
        connect(m_stopButton, &QAbstractButton::clicked, this, [this] { m_onStop(); });
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::isStopWindow(QObject* watched) const {
    // The same window appears as a QWidget and as its QWindow, and events can be addressed to
    // either.
    return m_stopWindow && (watched == m_stopWindow || watched == m_stopWindow->windowHandle());
}

// Mouse input for the stop button goes through: first to its window (over the button, or to
// let the button see the pointer leave or a press end elsewhere), then to the button alone.
bool InputBlocker::reachesStopButton(QObject* watched, QEvent* event) const {
    // A hidden or disabled button lets no mouse input through, though Escape and close requests
    // still stop the wait.
    if (!m_stopButton || !m_stopButton->isVisible() || !m_stopButton->isEnabled())
        return false;
    if (watched->isWidgetType())
        return watched == m_stopButton;
    if (!isStopWindow(watched))
        return false;
    // The cast holds because eventFilter() calls this for mouse events alone, not for the wheel.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = m_stopButton->mapFromGlobal(mouse->globalPosition().toPoint());
    return m_stopButton->rect().contains(at) || m_stopButton->isDown() ||
           m_stopButton->underMouse();
}

void InputBlocker::letScroll(QAbstractScrollArea* area) {
    // Null ends the exception for scrolling; an area deleted meanwhile has the same effect.
    m_scrollArea = area;
}

// The wheel over the area (without Ctrl, which would zoom) and the mouse on its scroll bars
// go through: first to its window, then to the area's viewport or the scroll bar alone.
bool InputBlocker::reachesScrolling(QObject* watched, QEvent* event) const {
    QAbstractScrollArea* area = m_scrollArea;
    if (!area || !area->isVisible())
        return false;
    const bool wheel = event->type() == QEvent::Wheel;
    if (wheel && (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier))
        return false;
    const QList<QScrollBar*> bars = {area->verticalScrollBar(), area->horizontalScrollBar()};
    if (watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // The wheel may be addressed to the viewport or another child, so descendants count too.
        if (wheel)
            return widget == area || area->isAncestorOf(widget);
        for (QScrollBar* bar : bars)
            if (widget == bar)
                return true;
        return false;
    }
    if (watched != area->window()->windowHandle())
        return false;
    // Mouse and wheel events share this base class, so one cast serves both.
    const QPoint global = static_cast<QSinglePointEvent*>(event)->globalPosition().toPoint();
    if (wheel)
        return area->rect().contains(area->mapFromGlobal(global));
    // A slider being dragged keeps its input even when the pointer has left the bar; otherwise the
    // release would be lost and the slider would stay down.
    for (QScrollBar* bar : bars)
        if (bar->isVisible() &&
            (bar->rect().contains(bar->mapFromGlobal(global)) || bar->isSliderDown()))
            return true;
    return false;
}

// Returning true drops the event; the base class returns false, which lets it go on to its
// receiver.
bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (reachesStopButton(watched, event) || reachesScrolling(watched, event))
            return QObject::eventFilter(watched, event);
        return true;
    case QEvent::Wheel:
        if (reachesScrolling(watched, event))
            return QObject::eventFilter(watched, event);
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // onStop runs again for each further Escape, including the repeats of a held key.
        if (m_onStop && key == Qt::Key_Escape) {
            m_onStop();
            return true;
        }
        // The scroll bar is moved directly and the key is still dropped, so the area itself never
        // receives it.
        if (m_scrollArea && (key == Qt::Key_PageUp || key == Qt::Key_PageDown))
            m_scrollArea->verticalScrollBar()->triggerAction(
                key == Qt::Key_PageUp ? QAbstractSlider::SliderPageStepSub
                                      : QAbstractSlider::SliderPageStepAdd);
        return true;
    }
    case QEvent::Close:
        // Refused, so that the window stays; a close request of the waiting window stops it.
        event->ignore();
        if (m_onStop && isStopWindow(watched)) {
            // Set before the call, so that onStop can already read closeRequested().
            m_closeRequested = true;
            m_onStop();
        }
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    // Paint, timer and other events not listed above pass, which keeps the windows alive during
    // the wait.
    default:
        return QObject::eventFilter(watched, event);
    }
}

void waitWithoutInput(int milliseconds) {
    // Made before the loop, so input is already blocked when the loop starts and stays blocked
    // until it has ended.
    InputBlocker blocker;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}
