#include "app/tform1.h"

// Placeholder: filled in by its own change.

void TForm1::StartTorTunnel() {}
void TForm1::StopTorTunnels() {}
