#include "app/tform1.h"

// Placeholder: filled in by its own change.

void TForm1::SendButtonClick() {}
void TForm1::RunRemailer(const QString&, const QString&) {}
bool TForm1::ListFolder(const QString&) { return true; }
QString TForm1::DeleteFolderFiles(const QString&, const QString&, const QString&) { return {}; }
