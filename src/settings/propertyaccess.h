#pragma once

#include "settings/fontkeys.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;
class QWidget;

// The design's property names on the Qt controls that stand for the design's components.
namespace settings {

enum class ValueKind { Boolean, Integer, Float, Text, Font };

struct PropertyAccess {
    ValueKind kind = ValueKind::Text;
    // Non-font properties: the current value in its written form, and an assignment from a
    // trimmed text by the read-back rules of the kind (a text that does not convert is
    // ignored where no read-back value is defined).
    std::function<QString()> format;
    std::function<void(const QString&)> assign;
    // Font properties.
    std::function<FontLook()> font;
    std::function<void(const FontLook&)> setFont;
};

// The component of the window with that name, letter case ignored; the window's own name
// stands for the window. Components of other windows (dialogs that are children of this
// one) are not the window's. Null when there is none.
QObject* findComponent(QWidget* window, const QString& name);

// The property of the component with that name, letter case ignored:
//   any control: Visible, Enabled; a window: Caption
//   check box, menu item: Checked (when it can be ticked), Caption
//   toggle button (StyledButton): Down, Caption
//   edit box, drop-down list: Text
//   spin box: Value (a floating-point number, rounded to the box's whole numbers)
//   label, banner: Caption, Color, Font
// Assigning works as a program assignment does, with the same signals (a check box's
// handler runs, a menu item's or a toggle button's does not).
std::optional<PropertyAccess> findProperty(QObject* component, const QString& name);

} // namespace settings
