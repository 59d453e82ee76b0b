#include "app/tform1.h"

// Placeholder: filled in by its own change.

bool TForm1::SaveSentMessage(const QString&) { return true; }
void TForm1::ScrubFile(const QString&) {}
void TForm1::Sent1Click() {}
