#pragma once

#include "settings/propertyaccess.h"

#include <QList>
#include <QObject>
#include <QString>

namespace core {
class IniFile;
}
class QWidget;

// A window's persisted settings: a fixed list of its components' properties ("Component.
// Property" entries joined by ";"), kept in the window's own section of the settings file
// beside the executable. Restore and Save rebuild the working list each time, so controls
// named in the list that the window does not have are skipped silently and their keys in
// the file are neither read nor removed.
class TIniPropStorage : public QObject {
    Q_OBJECT
public:
    TIniPropStorage(QWidget* window, const QString& properties);

    // The settings file: the executable's file name with its suffix replaced by ".ini", in
    // the program folder.
    static QString IniFileName();
    // "TApplication." and the window's name: every window belongs to the application.
    QString IniSection() const;

    // Reads every listed property that has a key and assigns it as a program assignment
    // does. A missing file, section or key leaves the control as it is. A failure thrown by
    // an assignment is dropped and restoring goes on (the caller silences the failures that
    // the handlers an assignment runs report themselves).
    // Throws core::Failure when the file exists but cannot be read.
    void Restore();
    // The same from a file already read.
    void Restore(const core::IniFile& ini);

    // Writes every listed property; the file is written (atomically) only when a value
    // changed. Throws core::Failure when the file cannot be read or written.
    void Save();

    // Save, with a failure told once by saveFailed: both windows share the file and save
    // several times while the program closes, and closing must go on. Told again only after
    // a save has succeeded in between.
    void SaveReportingFailure();

    // Also saves when the program ends (the application's event loop quits), whether or
    // not the window was ever shown.
    void setSaveAtProgramEnd(bool enabled);
    bool savesAtProgramEnd() const;

    // Also saves the window's size, place and maximised state (restored by the window at its
    // first showing, when its screen is known).
    void setKeepsGeometry(bool enabled) { m_keepsGeometry = enabled; }

signals:
    // A save failed; the message says what, where and why.
    void saveFailed(const QString& message);

private:
    struct Entry {
        QString key; // "Component_Property"; for a font the attribute names follow
        settings::PropertyAccess access;
    };
    QList<Entry> workingList() const;

    QWidget* m_window;
    QString m_properties;
    QMetaObject::Connection m_atEnd;
    bool m_keepsGeometry = false;
};
