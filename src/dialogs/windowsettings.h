#pragma once

class QWidget;
class TIniPropStorage;

// A window's persisted settings, with their failures told through the one error report.

// Restores them: a settings file that cannot be read is reported; the failures that the
// restored values cause in the handlers they run (a missing "pelm.cfg" for the Tor switch)
// are dropped, and restoring goes on.
void restoreWindowSettings(QWidget* window, TIniPropStorage* storage);

// Shows a failed save of them in the standard error dialog.
void reportSettingsSaveFailures(QWidget* window, TIniPropStorage* storage);
