#include "app/tform1.h"

// Placeholder: filled in by its own change.

void TForm1::FloatSpinEdit1Change() {}
void TForm1::MarginOnOff1Change() {}
void TForm1::WrapMessage() {}
