/*
 * Finds a named object inside a window and wraps one of its properties in closures that read and
 * write it as text, or as a FontLook for fonts. findComponent walks the object tree; findProperty
 * then picks the action or widget table, which tests the control's type and the property name and
 * returns nothing when they do not fit. The closures hold plain pointers to the control, so a
 * PropertyAccess must not be used after its control is destroyed. What the texts look like is left
 * to the settingvalues functions.
 */
#include "settings/propertyaccess.h"

#include "core/textlines.h"
#include "settings/settingvalues.h"
#include "widgets/styledbutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QWidget>

namespace settings {

namespace {

bool sameName(const QString& a, const QString& b) {
    return core::sameIgnoringAsciiCase(a, b);
}

// Searches depth first: a child is tested, then all its descendants, before the next sibling. When
// two objects share a name, the first one met in that order wins.
QObject* findAmongChildren(QObject* parent, const QString& name) {
    for (QObject* child : parent->children()) {
        // A child window is another window with components of its own; popup menus are
        // the exception: they and their items belong to this window.
        auto* widget = qobject_cast<QWidget*>(child);
        // Skipping here leaves out the window's whole subtree, so a dialog's controls cannot be
        // mistaken for same-named ones of this window.
        if (widget && widget->isWindow() && !qobject_cast<QMenu*>(widget))
            continue;
        // An object without a name cannot match, but the search still goes down into it, so
        // controls inside unnamed containers are found.
        if (!child->objectName().isEmpty() && sameName(child->objectName(), name))
            return child;
        if (QObject* found = findAmongChildren(child, name))
            return found;
    }
    return nullptr;
}

// Adapts a getter and setter to the text form: true is written as "1", and a text such as "abc"
// reaches the setter as false rather than being ignored.
PropertyAccess boolean(std::function<bool()> get, std::function<void(bool)> set) {
    PropertyAccess access;
    access.kind = ValueKind::Boolean;
    access.format = [get] { return formatBoolean(get()); };
    access.assign = [set](const QString& text) { set(readBoolean(text)); };
    return access;
}

// Text needs no conversion, so the getter and setter serve directly as format and assign.
PropertyAccess text(std::function<QString()> get, std::function<void(const QString&)> set) {
    PropertyAccess access;
    access.kind = ValueKind::Text;
    access.format = std::move(get);
    access.assign = std::move(set);
    return access;
}

// A label sizes itself to its text, as the design's labels do; banners keep their size.
void fitLabel(QLabel* label) {
    // Compares the exact class, since a cast to QLabel would also accept subclasses such as
    // BannerPanel, whose size must not follow the text.
    if (label->metaObject() == &QLabel::staticMetaObject)
        label->adjustSize();
}

// A name not handled here yields nothing, and widgetProperty then goes on to the properties common
// to all widgets.
std::optional<PropertyAccess> labelProperty(QLabel* label, const QString& name) {
    if (sameName(name, QStringLiteral("Caption")))
        return text([label] { return label->text(); },
                    [label](const QString& value) {
                        label->setText(value);
                        fitLabel(label);
                    });
    if (sameName(name, QStringLiteral("Color"))) {
        // A label without a face of its own shows the colour of the window behind it.
        PropertyAccess access;
        access.kind = ValueKind::Integer;
        access.format = [label] {
            const QColor face = label->palette().color(QPalette::Window);
            return formatInteger(colourNumber(face.red(), face.green(), face.blue()));
        };
        access.assign = [label](const QString& value) {
            // A text that is no number reads as 0, which is black and is applied. A number outside
            // 0 to 0xFFFFFF gives no colour, leaves face invalid and changes nothing.
            const std::optional<Rgb> rgb = rgbOfColourNumber(readInteger(value));
            const QColor face = rgb ? QColor(rgb->red, rgb->green, rgb->blue) : QColor();
            // Save also writes a colour the label merely shows from its parent. Skipping an equal
            // colour on reading keeps such a label from getting a fixed background of its own.
            if (!face.isValid() || face == label->palette().color(QPalette::Window))
                return;
            QPalette colours = label->palette();
            colours.setColor(QPalette::Window, face);
            label->setPalette(colours);
            // Without this a plain label would not paint the new Window colour behind its text.
            label->setAutoFillBackground(true);
        };
        return access;
    }
    if (sameName(name, QStringLiteral("Font"))) {
        PropertyAccess access;
        access.kind = ValueKind::Font;
        // QFont has no colour, so the look pairs the font with the palette's text colour.
        access.font = [label] {
            return FontLook{label->font(), label->palette().color(QPalette::WindowText)};
        };
        access.setFont = [label](const FontLook& look) {
            QPalette colours = label->palette();
            colours.setColor(QPalette::WindowText, look.colour);
            label->setPalette(colours);
            label->setFont(look.font);
            // Fitting comes after the font is set, because the size the label needs depends on it.
            fitLabel(label);
        };
        return access;
    }
    return std::nullopt;
}

// Whole-number boxes use the Float kind too, so both sorts share one written form. Other spin
// boxes, such as date editors, have no Value here.
std::optional<PropertyAccess> spinBoxValue(QAbstractSpinBox* box) {
    PropertyAccess access;
    access.kind = ValueKind::Float;
    if (auto* whole = qobject_cast<QSpinBox*>(box)) {
        access.format = [whole] { return formatFloat(whole->value()); };
        access.assign = [whole](const QString& value) {
            // Limiting to the box's range before rounding keeps the conversion to int from
            // overflowing: in a box from 0 to 100, "1e12" becomes 100 and "2.6" becomes 3. A text
            // that is no number leaves the box as it is.
            if (const std::optional<double> number = readFloat(value))
                whole->setValue(
                    qRound(qBound<double>(whole->minimum(), *number, whole->maximum())));
        };
        return access;
    }
    if (auto* real = qobject_cast<QDoubleSpinBox*>(box)) {
        access.format = [real] { return formatFloat(real->value()); };
        access.assign = [real](const QString& value) {
            // QDoubleSpinBox itself limits the number to its range and rounds it to its decimals.
            if (const std::optional<double> number = readFloat(value))
                real->setValue(*number);
        };
        return access;
    }
    return std::nullopt;
}

// Tests run from particular types to general ones. A branch returns only when the name fits as
// well, so a control that fails its own tests still reaches Visible and Enabled at the end.
std::optional<PropertyAccess> widgetProperty(QWidget* widget, const QString& name) {
    if (auto* toggle = qobject_cast<StyledButton*>(widget);
        toggle && sameName(name, QStringLiteral("Down")))
        return boolean([toggle] { return toggle->isDownState(); },
                       [toggle](bool down) { toggle->setDownState(down); });
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // For a button that cannot be ticked, Checked is not found, so the entry is neither read
        // nor written.
        if (button->isCheckable() && sameName(name, QStringLiteral("Checked")))
            return boolean([button] { return button->isChecked(); },
                           [button](bool checked) { button->setChecked(checked); });
        if (sameName(name, QStringLiteral("Caption")))
            return text([button] { return button->text(); },
                        [button](const QString& value) { button->setText(value); });
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget);
        edit && sameName(name, QStringLiteral("Text")))
        return text([edit] { return edit->text(); },
                    [edit](const QString& value) { edit->setText(value); });
    if (auto* list = qobject_cast<QComboBox*>(widget);
        list && sameName(name, QStringLiteral("Text")))
        return text([list] { return list->currentText(); },
                    [list](const QString& value) {
                        // An editable list takes any text. A fixed list selects the entry with
                        // that text and keeps its current choice when there is none.
                        if (list->isEditable())
                            list->setEditText(value);
                        else
                            list->setCurrentText(value);
                    });
    if (auto* box = qobject_cast<QAbstractSpinBox*>(widget);
        box && sameName(name, QStringLiteral("Value")))
        return spinBoxValue(box);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Returning only on success lets names such as Visible fall through to the tests below.
        if (std::optional<PropertyAccess> access = labelProperty(label, name))
            return access;
    }
    if (widget->isWindow() && sameName(name, QStringLiteral("Caption")))
        return text([widget] { return widget->windowTitle(); },
                    [widget](const QString& value) { widget->setWindowTitle(value); });
    // Reads the control's own hidden state. isVisible would also be false for a shown control in a
    // window that is not on screen, and saving at closing time would then record it as hidden.
    if (sameName(name, QStringLiteral("Visible")))
        return boolean([widget] { return !widget->isHidden(); },
                       [widget](bool visible) { widget->setVisible(visible); });
    if (sameName(name, QStringLiteral("Enabled")))
        return boolean([widget] { return !widget->testAttribute(Qt::WA_Disabled); },
                       [widget](bool enabled) { widget->setEnabled(enabled); });
    return std::nullopt;
}

// Actions are not widgets, so they need a table of their own; the same names map to QAction's
// calls.
std::optional<PropertyAccess> actionProperty(QAction* action, const QString& name) {
    if (action->isCheckable() && sameName(name, QStringLiteral("Checked")))
        return boolean([action] { return action->isChecked(); },
                       [action](bool checked) { action->setChecked(checked); });
    if (sameName(name, QStringLiteral("Caption")))
        return text([action] { return action->text(); },
                    [action](const QString& value) { action->setText(value); });
    if (sameName(name, QStringLiteral("Visible")))
        return boolean([action] { return action->isVisible(); },
                       [action](bool visible) { action->setVisible(visible); });
    if (sameName(name, QStringLiteral("Enabled")))
        return boolean([action] { return action->isEnabled(); },
                       [action](bool enabled) { action->setEnabled(enabled); });
    return std::nullopt;
}

} // namespace

QObject* findComponent(QWidget* window, const QString& name) {
    // The window is tested first, so its name wins over a child with the same one.
    if (sameName(window->objectName(), name))
        return window;
    return findAmongChildren(window, name);
}

std::optional<PropertyAccess> findProperty(QObject* component, const QString& name) {
    if (auto* action = qobject_cast<QAction*>(component))
        return actionProperty(action, name);
    if (auto* widget = qobject_cast<QWidget*>(component))
        return widgetProperty(widget, name);
    // Other objects, such as layouts or timers, can be found by name but have no properties here.
    return std::nullopt;
}

} // namespace settings
