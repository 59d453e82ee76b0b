#include "app/tform1.h"

// Placeholder: filled in by its own change.

void TForm1::UseTOR1Click() {}
void TForm1::OutfileSendTo1Click() {}
void TForm1::OutfileShowCBx1Click() {}
void TForm1::SendDummyMsgs1Click() {}
void TForm1::SaveMsgs1Click() {}
void TForm1::ShowWarning(const QString&) {}
