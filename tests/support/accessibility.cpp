#include "support/accessibility.h"

#include <QAccessible>
#include <QWidget>

namespace {

bool isContainer(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Border:
    case QAccessible::Whitespace:
    case QAccessible::ScrollBar:
    case QAccessible::Separator:
    case QAccessible::Splitter:
    case QAccessible::Window:
        return true;
    default:
        return false;
    }
}

// True when the widget lies inside a control rather than in a plain panel.
bool insideControl(QWidget* widget) {
    QWidget* parent = widget->parentWidget();
    if (!parent || parent->isWindow())
        return false;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(parent);
    return face && !isContainer(face->role());
}

bool readable(const QString& name) {
    int letters = 0;
    for (const QChar c : name)
        letters += c.isLetter() ? 1 : 0;
    return letters >= 2;
}

} // namespace

QString announcedName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

QStringList controlsWithoutName(QWidget* window) {
    QStringList missing;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->isWindow())
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (!face || isContainer(face->role()))
            continue;
        // The toolkit's inner parts (a spin box's or combo box's edit, a scroll area's
        // viewport) carry no design name and are announced through the control holding them.
        const QString design = widget->objectName();
        if (design.startsWith(QLatin1String("qt_")) || (design.isEmpty() && insideControl(widget)))
            continue;
        const QString name = face->text(QAccessible::Name).trimmed();
        if (!readable(name))
            missing.append(QStringLiteral("%1 (%2): \"%3\"")
                               .arg(widget->objectName(),
                                    QLatin1String(widget->metaObject()->className()), name));
    }
    return missing;
}
