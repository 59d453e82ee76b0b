#pragma once

#include <functional>

class QObject;

// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) run onSignal in the event
// loop, so that the program can close as the window manager closes it: settings saved,
// tunnels ended, no plaintext copy left. owner keeps the watch alive. On Windows the same
// comes from the console's control events and from the end of the user's session.
void closeOnShutdownSignals(QObject* owner, std::function<void()> onSignal);

// Runs atEnd once when the process ends through exit() without returning from main (the
// toolkit does that when it loses the X server), unless disarmShutdownAtExit was called.
void shutDownAtExit(std::function<void()> atEnd);
void disarmShutdownAtExit();
