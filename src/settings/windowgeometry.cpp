/*
 * Moves a window's rectangle and maximised flag to and from its ini section. Writing and reading
 * against a loaded IniFile are the core; restoreWindowGeometry and saveWindowGeometry add loading,
 * saving and the swallowing of file failures. placeAtFirstShowing restores or falls back to
 * centring, and an event filter saves whenever the program hides the window. The window's object
 * name forms both section and keys, so it must be set first and stay the same between runs.
 */
#include "settings/windowgeometry.h"

#include "core/errors.h"
#include "core/inifile.h"
#include "core/textlines.h"
#include "settings/inipropstorage.h"
#include "widgets/resizing.h"
#include "widgets/windowplacement.h"

#include <QEvent>
#include <QRect>
#include <QWidget>

#include <optional>

namespace {

// Must build the same name as TIniPropStorage::IniSection, since both write to the same section.
QString sectionOf(const QWidget* window) {
    return QStringLiteral("TApplication.") + window->objectName();
}

// A missing key and a text that is not an int give the same empty result, so callers treat a
// damaged value as absent.
std::optional<int> number(const core::IniFile& ini, const QString& section, const QString& key) {
    const std::optional<QString> text = ini.value(section, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = core::trimmed(*text).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

void writeWindowGeometry(core::IniFile& ini, const QString& section, const QWidget* window) {
    const QString name = window->objectName() + u'_';
    // If Qt has no valid normal geometry for a maximised window, the current rectangle is written
    // instead.
    const bool maximised = window->isMaximized();
    // A maximised window keeps the size it goes back to.
    const QRect normal = maximised && window->normalGeometry().isValid()
                             ? window->normalGeometry()
                             : QRect(window->pos(), window->size());
    const QPoint corner = maximised ? normal.topLeft() : window->pos();
    ini.setValue(section, name + QStringLiteral("Left"), QString::number(corner.x()));
    ini.setValue(section, name + QStringLiteral("Top"), QString::number(corner.y()));
    ini.setValue(section, name + QStringLiteral("Width"), QString::number(normal.width()));
    ini.setValue(section, name + QStringLiteral("Height"), QString::number(normal.height()));
    ini.setValue(section, name + QStringLiteral("Maximized"),
                 maximised ? QStringLiteral("1") : QStringLiteral("0"));
}

bool readWindowGeometry(const core::IniFile& ini, const QString& section, QWidget* window) {
    const QString name = window->objectName() + u'_';
    const std::optional<int> width = number(ini, section, name + QStringLiteral("Width"));
    const std::optional<int> height = number(ini, section, name + QStringLiteral("Height"));
    // Checked before anything is changed, so on false the window is untouched. A stored place
    // without a usable size counts as nothing stored.
    if (!width || !height || *width <= 0 || *height <= 0)
        return false;
    // The minimum size wins per direction: a stored 200 x 900 with a minimum of 400 x 300 gives
    // 400 x 900.
    window->resize(QSize(*width, *height).expandedTo(window->minimumSize()));
    const std::optional<int> left = number(ini, section, name + QStringLiteral("Left"));
    const std::optional<int> top = number(ini, section, name + QStringLiteral("Top"));
    // Half a position is not used; the window then stays where it is.
    if (left && top)
        window->move(*left, *top);
    // Runs after size and place are set and before maximising, so it is the normal rectangle that
    // gets fitted, the one the window returns to later.
    keepOnScreen(window);
    // Adding the flag keeps the window's other states; a missing key counts as not maximised.
    if (number(ini, section, name + QStringLiteral("Maximized")).value_or(0) == 1)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

bool restoreWindowGeometry(QWidget* window) {
    try {
        return readWindowGeometry(core::IniFile::load(TIniPropStorage::IniFileName()),
                                  sectionOf(window), window);
    } catch (const core::Failure&) {
        return false;
    }
}

void saveWindowGeometry(const QWidget* window) {
    try {
        const QString path = TIniPropStorage::IniFileName();
        // Loads the file anew just before changing it, so that values other savers have written
        // since are kept.
        core::IniFile ini = core::IniFile::load(path);
        writeWindowGeometry(ini, sectionOf(window), window);
        ini.save(path);
    } catch (const core::Failure&) {
    }
}

void placeAtFirstShowing(QWidget* window) {
    // An unreadable file also gives false here, so the window still opens, centred.
    if (restoreWindowGeometry(window))
        return;
    keepOnScreen(window);
    centreOnScreen(window);
}

namespace {

// Watches one window and saves its geometry on hiding. The window is its parent and deletes it, so
// no one else needs to hold or free it.
class GeometryKeeper : public QObject {
public:
    explicit GeometryKeeper(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Spontaneous hides come from the window system, for instance on minimising, and are
        // passed over. The filter is installed on the window alone, which makes the cast valid,
        // and returning false lets the event go on as usual.
        if (event->type() == QEvent::Hide && !event->spontaneous())
            saveWindowGeometry(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

// Call this once per window: each further call adds another keeper and another save per hide.
void keepGeometryWhenHidden(QWidget* window) {
    new GeometryKeeper(window);
}
