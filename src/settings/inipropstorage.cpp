/*
 * Carries control properties between a window and its section of an ini file. The
 * semicolon-separated list is resolved anew into keys and accessors on each Restore or Save;
 * Restore hands the file's texts to the accessors, and Save collects their texts into a freshly
 * loaded file and writes it back. SaveReportingFailure wraps Save and uses one flag shared by all
 * instances, so several windows failing on the same file raise one message. The window needs its
 * object name before either runs, since the section is named after it.
 */
#include "settings/inipropstorage.h"

#include "core/errors.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/textlines.h"
#include "settings/windowgeometry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QWidget>

namespace {

// Set while a failed save has been shown and no save has succeeded since.
bool g_saveFailureShown = false;

} // namespace

TIniPropStorage::TIniPropStorage(QWidget* window, const QString& properties)
    : QObject(window), m_window(window), m_properties(properties) {
    setObjectName(QStringLiteral("IniPropStorage1"));
    // The flag belongs to the whole program, so creating a storage for any window lets the next
    // failure be told again.
    g_saveFailureShown = false;
}

QString TIniPropStorage::IniFileName() {
    // Only the last suffix is dropped: "app.v2.exe" gives "app.v2.ini".
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    return core::programPath(executable.completeBaseName() + QStringLiteral(".ini"));
}

QString TIniPropStorage::IniSection() const {
    return QStringLiteral("TApplication.") + m_window->objectName();
}

QList<TIniPropStorage::Entry> TIniPropStorage::workingList() const {
    QList<Entry> entries;
    for (QString piece : m_properties.split(u';', Qt::SkipEmptyParts)) {
        // An entry without a dot means the window itself: "Caption" in a window named Main becomes
        // "Main.Caption".
        if (!piece.contains(u'.'))
            piece = m_window->objectName() + u'.' + piece;
        const qsizetype dot = piece.indexOf(u'.');
        const QString component = core::trimmed(piece.left(dot));
        const QString property = core::trimmed(piece.mid(dot + 1));
        if (component.isEmpty() || property.isEmpty())
            continue;
        QObject* target = settings::findComponent(m_window, component);
        if (!target)
            continue;
        std::optional<settings::PropertyAccess> access = settings::findProperty(target, property);
        if (!access)
            continue;
        // The key takes its spelling from the list, not from the control's object name, so
        // changing letter case in the list changes the key text.
        entries.append({component + u'_' + property, std::move(*access)});
    }
    return entries;
}

void TIniPropStorage::Restore() {
    Restore(core::IniFile::load(IniFileName()));
}

void TIniPropStorage::Restore(const core::IniFile& ini) {
    const QString section = IniSection();
    for (const Entry& entry : workingList()) {
        try {
            if (entry.access.kind == settings::ValueKind::Font) {
                QHash<QString, QString> read;
                for (const QString& attribute : settings::fontAttributeNames()) {
                    if (const std::optional<QString> value =
                            ini.value(section, entry.key + attribute))
                        read.insert(attribute, core::trimmed(*value));
                }
                // With no attribute in the file the setter is not called, so the control's font
                // and palette stay untouched.
                if (!read.isEmpty())
                    entry.access.setFont(settings::withFontAttributes(entry.access.font(), read));
                continue;
            }
            if (const std::optional<QString> value = ini.value(section, entry.key))
                entry.access.assign(core::trimmed(*value));
        } catch (const std::exception&) {
            // Dropped on purpose, as the failures of the handlers are.
        }
    }
}

void TIniPropStorage::Save() {
    const QString path = IniFileName();
    // Starting from the file's present content keeps other windows' sections and the keys of
    // controls skipped here.
    core::IniFile ini = core::IniFile::load(path);
    const QString section = IniSection();
    for (const Entry& entry : workingList()) {
        if (entry.access.kind == settings::ValueKind::Font) {
            for (const auto& [attribute, value] : settings::fontAttributes(entry.access.font())) {
                const QString written = core::trimmed(value);
                if (!written.isEmpty())
                    ini.setValue(section, entry.key + attribute, written);
            }
            continue;
        }
        // An empty non-text value leaves the key's earlier value in place.
        const QString written = core::trimmed(entry.access.format());
        // Only a text may be written empty.
        if (written.isEmpty() && entry.access.kind != settings::ValueKind::Text)
            continue;
        ini.setValue(section, entry.key, written);
    }
    if (m_keepsGeometry)
        writeWindowGeometry(ini, section, m_window);
    ini.save(path);
}

void TIniPropStorage::SaveReportingFailure() {
    try {
        // When Save throws, the reset below is skipped, so the flag stays set until a save gets
        // through.
        Save();
        g_saveFailureShown = false;
    } catch (const core::Failure& failure) {
        if (!g_saveFailureShown) {
            g_saveFailureShown = true;
            emit saveFailed(failure.message());
        }
    }
}

bool TIniPropStorage::savesAtProgramEnd() const {
    return bool(m_atEnd);
}

void TIniPropStorage::setSaveAtProgramEnd(bool enabled) {
    // Dropping the old connection first keeps repeated enabling from saving twice at the end; on a
    // connection never made this does nothing.
    QObject::disconnect(m_atEnd);
    if (enabled)
        m_atEnd = connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                          &TIniPropStorage::SaveReportingFailure);
}
