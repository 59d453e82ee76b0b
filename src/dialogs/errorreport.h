#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <type_traits>

class QWidget;

// The one error boundary: every handler runs through it. A core::Failure (or any other
// std::exception) stops the handler where it happened and is shown in the standard error
// dialog; steps already done stay done and the program goes on.
void runGuarded(QWidget* parent, const std::function<void()>& handler);

// Runs the handler through the boundary: a member function of the window or a callable, with
// the arguments it takes (a handler may take none of them).
template <typename Window, typename Handler, typename... Args>
void runGuardedHandler(Window* window, const Handler& handler, const Args&... args) {
    runGuarded(window, [&] {
        if constexpr (std::is_invocable_v<const Handler&, Window*, const Args&...>)
            std::invoke(handler, window, args...);
        else if constexpr (std::is_invocable_v<const Handler&, Window*>)
            std::invoke(handler, window);
        else if constexpr (std::is_invocable_v<const Handler&, const Args&...>)
            std::invoke(handler, args...);
        else
            std::invoke(handler);
    });
}

// The handler as a callback for what is not a signal (event filters); signals go through
// connectGuarded.
template <typename Window, typename Handler>
std::function<void()> guardedHandler(Window* window, Handler handler) {
    return [window, handler] { runGuardedHandler(window, handler); };
}

// The one way to connect a signal to a handler: the handler runs through the boundary, with the
// window as the parent of the error dialog. A check over the sources (tests/handlers.cmake)
// refuses any other connection to a handler.
template <typename Sender, typename Signal, typename Window, typename Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, Window* window,
                                       Handler handler) {
    return QObject::connect(sender, signal, window,
                            [window, handler = std::move(handler)](const auto&... args) {
                                runGuardedHandler(window, handler, args...);
                            });
}

// Shows the standard error dialog with the text (unless failures are silenced).
void reportFailure(QWidget* parent, const QString& text);

// Once the program is ending (a signal asked it to end), no dialog opens any more: nothing
// would answer it and the process would wait for ever. Failures then go to the error output,
// and the message box answers as a close by the window system does.
void markProgramEnding();
bool programEnding();

// While one of these lives, failures caught by runGuarded are dropped silently
// (used while the persisted settings are being restored).
class SilencedFailures {
public:
    SilencedFailures();
    ~SilencedFailures();
    SilencedFailures(const SilencedFailures&) = delete;
    SilencedFailures& operator=(const SilencedFailures&) = delete;

private:
    bool m_previous;
};
