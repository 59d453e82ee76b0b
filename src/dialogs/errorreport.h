#pragma once

#include <QString>

#include <functional>

class QWidget;

// The one error boundary: every handler runs through it. A core::Failure (or any other
// std::exception) stops the handler where it happened and is shown in the standard error
// dialog; steps already done stay done and the program goes on.
void runGuarded(QWidget* parent, const std::function<void()>& handler);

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
