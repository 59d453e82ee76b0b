#include "app/tform1.h"

// Placeholder: filled in by its own change.

void TForm1::SetConfigLine(const QString&, const QString&) {}
