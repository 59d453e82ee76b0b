/*
 * Shows text in a resizable window and, after a question, wipes the archive file together with the
 * text on screen. Both buttons reach their handlers through connectGuarded. Closing only hides the
 * window, so its place and the text in Memo1 last until the next showing.
 */
#include "dialogs/sentviewer.h"

#include "core/archive.h"
#include "dialogs/errorreport.h"
#include "dialogs/messagebox.h"
#include "settings/windowgeometry.h"
#include "widgets/designcolours.h"
#include "widgets/fixeddialog.h"
#include "widgets/resizing.h"
#include "widgets/styledbutton.h"

#include <QPlainTextEdit>

// The sent-message viewer: a snapshot of the archive; edits stay in the window.

OnDemand<TForm4> Form4;

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Sent Message"));
    // It closes through its own "Close"; the text is a snapshot to read.
    setUpFixedDialog(this, QSize(943, 556), design::kSilver);
    Memo1 = newFileTextArea(this, QStringLiteral("Memo1"), QRect(5, 5, 933, 521));

    Scrub1 = new StyledButton(QStringLiteral("Scrub"), this);
    Scrub1->setObjectName(QStringLiteral("Scrub1"));
    Scrub1->setGeometry(5, 529, 75, 24);
    Close1 = new StyledButton(QStringLiteral("Close"), this);
    Close1->setObjectName(QStringLiteral("Close1"));
    Close1->setGeometry(863, 529, 75, 24);
    Scrub1->setToolTip(
        QStringLiteral("Overwrite the saved messages several times and empty the file"));
    Close1->setToolTip(QStringLiteral("Close the viewer (Esc)"));

    DesignLayout* layout = makeResizable(this, size(), QSize(300, 160));
    layout->follow(Memo1, DesignLayout::Grow, DesignLayout::Grow);
    layout->follow(Scrub1, DesignLayout::Stay, DesignLayout::Move);
    layout->follow(Close1, DesignLayout::Move, DesignLayout::Move);
    keepGeometryWhenHidden(this);

    connectGuarded(Scrub1, &QPushButton::clicked, this, [this] { Scrub1Click(); });
    connectGuarded(Close1, &QPushButton::clicked, this, [this] { Close1Click(); });
}

void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event comes at every reopening; the flag limits the placing to the first, so that the
    // window later stays where the user left it.
    if (!m_centred) {
        m_centred = true;
        placeAtFirstShowing(this);
    }
}

void TForm4::Scrub1Click() {
    // Only ResultFirst (1) goes on. The second button and Escape give 2 and the red "X" gives 5,
    // so each of them returns before the file is touched.
    if (askMessageBox(QStringLiteral("Yes"), QStringLiteral("Cancel"), 2,
                      QStringLiteral("C*This will scrub all saved messages!  Continue?")) !=
        TMsgBxDlg1::ResultFirst)
        return;
    // The file goes first: if the scrub throws, the clear is skipped and the text stays visible,
    // so an empty box does not suggest a scrub that did not finish.
    ScrubFile(core::archivePath());
    Memo1->clear();
}

// Writes nothing: a copy of the archive kept elsewhere would outlive its scrub.
void TForm4::Close1Click() {
    close();
}

void TForm4::ScrubFile(const QString& fileName) {
    core::scrubFile(fileName);
}
