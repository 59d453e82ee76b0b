#include "dialogs/sentviewer.h"

#include <QPlainTextEdit>

#include "widgets/styledbutton.h"

// Placeholder until the viewer lands.

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form4"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Scrub1 = new StyledButton(QStringLiteral("Scrub"), this);
    Scrub1->setObjectName(QStringLiteral("Scrub1"));
    Close1 = new StyledButton(QStringLiteral("Close"), this);
    Close1->setObjectName(QStringLiteral("Close1"));
}
void TForm4::Scrub1Click() {}
void TForm4::Close1Click() { close(); }
void TForm4::ScrubFile(const QString&) {}
