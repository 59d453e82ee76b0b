#include "app/tform1.h"

#include "core/wrap.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSpinBox>

// Margin wrapping of the outgoing copy.

namespace {

// The margin as typed: the text, not value(), which keeps the last valid number while the
// user is still typing.
int currentMargin(const QSpinBox* spinEdit) {
    return core::marginFromText(spinEdit->text());
}

} // namespace

void TForm1::FloatSpinEdit1Change() {
    // The wrap is computed, so there is no wrapping area to resize: checking that the margin
    // converts is what a change applies.
    currentMargin(FloatSpinEdit1);
    // The focus goes to Panel1, except while the user steps or types in the spin box: taking
    // it away there would lose the next step or digit.
    if (!FloatSpinEdit1->hasFocus())
        Panel1->setFocus(Qt::OtherFocusReason);
}

void TForm1::MarginOnOff1Change() {
    MarginOnOffLbl1->setText(MarginOnOff1->isChecked() ? QStringLiteral("On")
                                                       : QStringLiteral("Off"));
}

void TForm1::WrapMessage() {
    FloatSpinEdit1Change();
    Memo3 = core::wrapMessageLines(Memo3, currentMargin(FloatSpinEdit1));
}
