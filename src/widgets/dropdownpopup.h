#pragma once

class QComboBox;
class QWidget;

// Opens the drop-down part of a list, also of a hidden one, and puts it right
// under the control that covers the list (above it when the screen ends below),
// so that a banner lying over a list can act as the list.
void showDropDownUnder(QComboBox* list, QWidget* cover);
