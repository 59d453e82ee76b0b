#pragma once

// Creates the eight windows in their fixed order, main window first, each once.
void createWindows();

// Destroys them again (tests create a fresh set per case).
void destroyWindows();
