/*
 * Connects a window's stored settings with the error report, for restoring and for saving.
 */
#include "dialogs/windowsettings.h"

#include "core/inifile.h"
#include "dialogs/errorreport.h"
#include "settings/inipropstorage.h"

#include <QWidget>

void restoreWindowSettings(QWidget* window, TIniPropStorage* storage) {
    runGuarded(window, [storage] {
        const core::IniFile ini = core::IniFile::load(TIniPropStorage::IniFileName());
        // Created after the load, so a failure to read the file is still reported.
        const SilencedFailures quiet;
        storage->Restore(ini);
    });
}

void reportSettingsSaveFailures(QWidget* window, TIniPropStorage* storage) {
    // With the window as context, the connection ends when it is destroyed.
    QObject::connect(storage, &TIniPropStorage::saveFailed, window,
                     [window](const QString& message) { reportFailure(window, message); });
}
