#include "dialogs/replacementwindow.h"

#include "core/editorfiles.h"
#include "core/textfile.h"
#include "dialogs/editorwindow.h"
#include "dialogs/errorreport.h"
#include "settings/windowgeometry.h"
#include "widgets/designcolours.h"
#include "widgets/fixeddialog.h"
#include "widgets/resizing.h"
#include "widgets/styledbutton.h"

#include <QCloseEvent>
#include <QPlainTextEdit>

OnDemand<TForm2> Form2;

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Replace Edit Strings"));
    // It closes (and saves) through its own "Close".
    setUpFixedDialog(this, QSize(521, 412), design::kWindow);
    F2Memo1 = newFileTextArea(this, QStringLiteral("F2Memo1"), QRect(5, 5, 511, 370));

    Close1 = new StyledButton(QStringLiteral("Close"), this);
    Close1->setObjectName(QStringLiteral("Close1"));
    Close1->setGeometry(441, 382, 75, 24);
    Close1->setToolTip(QStringLiteral("Save the pairs and close (Ctrl+S, Esc)"));
    DesignLayout* layout = makeResizable(this, size(), QSize(250, 140));
    layout->follow(F2Memo1, DesignLayout::Grow, DesignLayout::Grow);
    layout->follow(Close1, DesignLayout::Move, DesignLayout::Move);
    keepGeometryWhenHidden(this);

    connectGuarded(Close1, &QPushButton::clicked, this, [this] { Close1Click(); });
}

void TForm2::FormShow() {
    const QStringList lines = core::readDataFileLines(core::replacementPairsPath());
    F2Memo1->setPlainText(lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n');
    F2Memo1->document()->setModified(false);
}

void TForm2::Close1Click() {
    // Only the user's changes are written: a file left as it was keeps its bytes (the line
    // ends, and bytes that are not UTF-8 and show as replacement characters).
    if (F2Memo1->document()->isModified()) {
        core::writeTextLines(core::replacementPairsPath(), editorTextLines(F2Memo1));
        F2Memo1->document()->setModified(false);
    }
    hide();
    // The focus goes back to the window it was opened from.
    if (parentWidget() && parentWidget()->isVisible())
        parentWidget()->activateWindow();
}

void TForm2::reject() {
    // Escape closes as "Close" does: the text is saved, never dropped.
    runGuarded(this, [this] { Close1Click(); });
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        placeAtFirstShowing(this);
    }
    F2Memo1->setFocus(Qt::OtherFocusReason);
}

void TForm2::closeEvent(QCloseEvent* event) {
    // A close request from the window system saves, as "Close" does; a failed save keeps
    // the window open with its text.
    event->ignore();
    if (isVisible())
        runGuarded(this, [this] { Close1Click(); });
}
