#include "dialogs/editorwindow.h"

#include "core/editorfiles.h"
#include "core/programfolder.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "dialogs/errorreport.h"
#include "dialogs/messagebox.h"
#include "settings/windowgeometry.h"
#include "widgets/fixeddialog.h"
#include "widgets/resizing.h"
#include "widgets/styledbutton.h"
#include "widgets/typedtext.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QPlainTextEdit>

// The data-file editor: loads one file whole, writes it back whole by its caption.

OnDemand<TForm3> Form3;

namespace {

const QColor kFace(0xE7, 0xDF, 0xAD);

QString fileNameForCaption(const QString& caption) {
    if (const auto file = core::editorFileForCaption(caption))
        return QFileInfo(file->relativePath).fileName();
    return caption;
}

} // namespace

bool askBeforeLosing(const QString& text) {
    // The box opens on "No" and gives the focus back to the window that asked.
    return askMessageBox(QStringLiteral("Yes"), QStringLiteral("No"), 2, text) ==
           TMsgBxDlg1::ResultFirst;
}

QStringList editorTextLines(const QPlainTextEdit* editor) {
    return core::splitLines(typedText(editor));
}

TForm3::TForm3(QWidget* parent, RelayListSaver saveRelayList)
    : QDialog(parent), m_saveRelayList(std::move(saveRelayList)) {
    setObjectName(QStringLiteral("Form3"));
    // It closes through "Save" and "Cancel".
    setUpFixedDialog(this, QSize(601, 601), kFace);
    Memo1 = newFileTextArea(this, QStringLiteral("Memo1"), QRect(5, 5, 591, 559));
    Memo1->setFocusPolicy(Qt::ClickFocus); // not a tab stop

    Close1 = new StyledButton(QStringLiteral("Save"), this);
    Close1->setObjectName(QStringLiteral("Close1"));
    Close1->setGeometry(441, 571, 75, 24);
    Cancel1 = new StyledButton(QStringLiteral("Cancel"), this);
    Cancel1->setObjectName(QStringLiteral("Cancel1"));
    Cancel1->setGeometry(521, 571, 75, 24);
    setTabOrder(Close1, Cancel1);
    Close1->setToolTip(QStringLiteral("Save the file and close (Ctrl+S)"));
    Cancel1->setToolTip(QStringLiteral("Close without saving (Esc)"));

    // Larger, the text takes the room and the buttons keep to the lower right corner.
    DesignLayout* layout = makeResizable(this, size(), QSize(300, 160));
    layout->follow(Memo1, DesignLayout::Grow, DesignLayout::Grow);
    layout->follow(Close1, DesignLayout::Move, DesignLayout::Move);
    layout->follow(Cancel1, DesignLayout::Move, DesignLayout::Move);
    keepGeometryWhenHidden(this);

    connectGuarded(Memo1, &QPlainTextEdit::textChanged, this, [this] { Memo1Change(); });
    connectGuarded(Close1, &QPushButton::clicked, this, [this] { Close1Click(); });
    connectGuarded(Cancel1, &QPushButton::clicked, this, [this] { Cancel1Click(); });
}

void TForm3::OpenFile(const QString& path, const QString& caption) {
    // Taken before reading: a change during the read can only cause a question, never a
    // silent overwrite.
    const QByteArray fingerprint = core::fileFingerprint(path);
    const QStringList lines = core::readDataFileLines(path);
    // The remailer's configuration is the user's own file: its bytes are kept where the user
    // changes nothing (core::editedFileBytes).
    const bool keepsBytes = caption == core::kConfigCaption;
    const QByteArray bytes = keepsBytes ? core::readWholeFile(path) : QByteArray();
    // Every line followed by a break, so that saving gives back the same lines.
    Memo1->setPlainText(lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n');
    m_loadedFingerprint = fingerprint;
    m_loadedBytes = bytes;
    setWindowTitle(caption);
    EditorModified = false;
    show();
    raise();
    activateWindow();
    Memo1->setFocus(Qt::OtherFocusReason);
    if (keepsBytes && !core::isValidUtf8(bytes))
        askMessageBox(QStringLiteral("OK"), QString(), 1,
                      QStringLiteral("%1 is not valid UTF-8 text: what cannot be read shows as "
                                     "\uFFFD.  Lines you do not change are saved exactly as "
                                     "they were.")
                          .arg(QFileInfo(path).fileName()));
}

void TForm3::FormActivate() {
    // The text is what the user came for: typing goes there unless a button holds the focus.
    if (!focusWidget())
        Memo1->setFocus(Qt::OtherFocusReason);
}

void TForm3::Memo1Change() {
    EditorModified = true;
}

bool TForm3::HasUnsavedChanges() const {
    return isVisible() && EditorModified;
}

QStringList TForm3::Lines() const {
    return editorTextLines(Memo1);
}

void TForm3::Close1Click() {
    const QString caption = windowTitle();
    if (const auto file = core::editorFileForCaption(caption)) {
        const QString path = core::programPath(file->relativePath);
        if (caption == core::kRelaysCaption) {
            // An unchanged relay list is not written, and the relay choice stays.
            if (EditorModified) {
                if (!ConfirmWriteOver(path))
                    return;
                if (m_saveRelayList)
                    m_saveRelayList(Lines());
                else
                    core::writeTextLines(path, Lines());
                emit fileSaved(path);
            }
        } else if (caption == core::kConfigCaption) {
            // Not written when nothing changed; otherwise only the lines edited are new. Saved
            // either way: the file holds what the editor shows.
            const QByteArray bytes = core::editedFileBytes(m_loadedBytes, Lines());
            if (bytes != m_loadedBytes) {
                if (!ConfirmWriteOver(path))
                    return;
                core::writeWholeFile(path, bytes);
            }
            emit fileSaved(path);
        } else {
            if (!ConfirmWriteOver(path))
                return;
            core::writeTextLines(path, Lines());
            emit fileSaved(path);
        }
    }
    CloseEditor();
}

void TForm3::Cancel1Click() {
    CloseEditor();
}

// True when the file is as the editor loaded it, or the user agrees to write over the
// change made since (for example a relay choice that rewrote "pelm.cfg").
bool TForm3::ConfirmWriteOver(const QString& path) {
    if (core::fileFingerprint(path) == m_loadedFingerprint)
        return true;
    return askBeforeLosing(
        QStringLiteral("C*%1 has changed on disk since it was opened.  Overwrite it?")
            .arg(QFileInfo(path).fileName()));
}

void TForm3::CloseEditor() {
    Memo1->clear();
    Memo1->repaint();
    EditorModified = false;
    m_loadedFingerprint.clear();
    m_loadedBytes.clear();
    hide();
    // The focus goes back to the window the editor came from.
    if (parentWidget() && parentWidget()->isVisible())
        parentWidget()->activateWindow();
}

bool TForm3::ConfirmDiscard() {
    if (!HasUnsavedChanges())
        return true;
    return askBeforeLosing(
        QStringLiteral("C*Discard the changes to %1?").arg(fileNameForCaption(windowTitle())));
}

void TForm3::reject() {
    runGuarded(this, [this] {
        if (ConfirmDiscard())
            Cancel1Click();
    });
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        placeAtFirstShowing(this);
    }
}

bool TForm3::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}

void TForm3::closeEvent(QCloseEvent* event) {
    // A close request from the window system (the title bar has no buttons): as Escape.
    event->ignore();
    if (isVisible())
        reject();
}
