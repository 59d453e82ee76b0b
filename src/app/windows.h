#pragma once

// Creates the main window and sets up the seven others, each made once at its first use.
void createWindows();

// Destroys them again (tests create a fresh set per case).
void destroyWindows();
