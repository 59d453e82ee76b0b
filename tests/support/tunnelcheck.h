#pragma once

class QWidget;

// A tunnel of the main window's own listens where "pelm.cfg" points and leads where the
// window shows: to the relay on its banner, through the Tor port in its box. Read as a user
// or a peer finds it: the file, the controls, and the tunnel processes the window started
// (its core::TunnelSet child); a tunnel that has not begun to listen is waited for briefly.
bool tunnelServesShownRoute(QWidget* form);

// The window's tunnel processes end, with their children, as when they die under it: the
// window is not told.
void endTunnelsUnderWindow(QWidget* form);
