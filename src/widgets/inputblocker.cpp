#include "widgets/inputblocker.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

InputBlocker::InputBlocker() {
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::InputBlocker(QAbstractButton* stopButton, std::function<void()> onStop)
    : m_stopButton(stopButton), m_stopWindow(stopButton ? stopButton->window() : nullptr),
      m_onStop(std::move(onStop)) {
    if (m_stopButton && m_onStop)
        connect(m_stopButton, &QAbstractButton::clicked, this, [this] { m_onStop(); });
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::isStopWindow(QObject* watched) const {
    return m_stopWindow && (watched == m_stopWindow || watched == m_stopWindow->windowHandle());
}

// Mouse input for the stop button goes through: first to its window (over the button, or to
// let the button see the pointer leave or a press end elsewhere), then to the button alone.
bool InputBlocker::reachesStopButton(QObject* watched, QEvent* event) const {
    if (!m_stopButton || !m_stopButton->isVisible() || !m_stopButton->isEnabled())
        return false;
    if (watched->isWidgetType())
        return watched == m_stopButton;
    if (!isStopWindow(watched))
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = m_stopButton->mapFromGlobal(mouse->globalPosition().toPoint());
    return m_stopButton->rect().contains(at) || m_stopButton->isDown() ||
           m_stopButton->underMouse();
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (reachesStopButton(watched, event))
            return QObject::eventFilter(watched, event);
        return true;
    case QEvent::KeyPress:
        if (m_onStop && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_onStop();
            return true;
        }
        return true;
    case QEvent::Close:
        // Refused, so that the window stays; a close request of the waiting window stops it.
        event->ignore();
        if (m_onStop && isStopWindow(watched)) {
            m_closeRequested = true;
            m_onStop();
        }
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void waitWithoutInput(int milliseconds) {
    InputBlocker blocker;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}
