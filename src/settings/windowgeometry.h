#pragma once

namespace core {
class IniFile;
}
class QString;
class QWidget;

// A window's size, place and maximised state, kept in its own section of the settings file
// ("<window>_Left", "_Top", "_Width", "_Height", "_Maximized"). A file without them leaves the
// window as it was built.

// Writes them into the section of a file being saved.
void writeWindowGeometry(core::IniFile& ini, const QString& section, const QWidget* window);

// Puts the window where the file says, made to fit its screen; false when the file keeps no
// size for it (or cannot be read: the window opens as built).
bool readWindowGeometry(const core::IniFile& ini, const QString& section, QWidget* window);
bool restoreWindowGeometry(QWidget* window);

// Saves them at once; a file that cannot be written is left alone (the main window's own save
// reports it).
void saveWindowGeometry(const QWidget* window);

// At a window's first showing: where the user left it, or else in the middle of its screen;
// wholly on the screen either way.
void placeAtFirstShowing(QWidget* window);

// Saves the window's size, place and state whenever it is hidden or closed.
void keepGeometryWhenHidden(QWidget* window);
