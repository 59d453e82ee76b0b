#include "app/tform1.h"

#include "core/editorfiles.h"
#include "core/programfolder.h"
#include "core/relay.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "dialogs/editorwindow.h"
#include "dialogs/errorreport.h"
#include "dialogs/messagebox.h"
#include "dialogs/replacementwindow.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QUrl>

// The data-file editors as the main window opens them: "Edit..." on the template and relay
// controls, "cfg", "W", "R" and "cfg?"; and the relay list's save.

namespace {

// Opens the file in the editor. Unsaved changes of another file are lost only when the
// user agrees; the same file with unsaved changes is brought to the front as it is.
void openInEditor(const core::EditorFile& file) {
    if (Form3->HasUnsavedChanges()) {
        if (Form3->windowTitle() == file.caption || !Form3->ConfirmDiscard()) {
            Form3->raise();
            Form3->activateWindow();
            return;
        }
    }
    Form3->OpenFile(core::programPath(file.relativePath), file.caption);
}

// A line as the user is told about it: short enough for the one-line message box.
QString shownLine(const QString& line) {
    constexpr qsizetype maxShown = 40;
    if (line.size() <= maxShown)
        return line;
    return core::firstCharacters(line, maxShown, core::CharacterCount::CodeUnits) +
           QStringLiteral("...");
}

} // namespace

// Records the control a mouse button was last pressed on, for "Edit...". A press on a
// recording child (the arrow pictures) reaches its panel too; the child keeps it.
class TForm1::MouseDownRecorder : public QObject {
public:
    MouseDownRecorder(TForm1* form, const QList<QWidget*>& controls)
        : QObject(form), m_form(form), m_controls(controls) {
        for (QWidget* control : controls)
            control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* control = qobject_cast<QWidget*>(watched);
        if (!control || !m_controls.contains(control))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            QWidget* under = control->childAt(mouse->position().toPoint());
            if (!under || !m_controls.contains(under))
                m_form->MailBasicHerders1MouseDown(control);
            break;
        }
        case QEvent::ContextMenu:
            // The menu key on a focused button: "Edit..." then belongs to that button.
            if (static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
                m_form->MailBasicHerders1MouseDown(control);
            break;
        default:
            break;
        }
        return false;
    }

private:
    TForm1* m_form;
    QList<QWidget*> m_controls;
};

void TForm1::connectEditorHandlers() {
    new MouseDownRecorder(this, {MailBasicHerders1, NewsBasicHerders1, HeaderGroupsPanel1, Image3,
                                 RelayPanel1, RelayPanel2, Image2});
    connectGuarded(MenuItem1, &QAction::triggered, this, &TForm1::MenuItem1Click);
    connectGuarded(Config1, &QPushButton::clicked, this, &TForm1::Config1Click);
    connectGuarded(Config2, &QPushButton::clicked, this, &TForm1::Config2Click);
    connectGuarded(WordCheck1, &QPushButton::clicked, this, &TForm1::WordCheck1Click);
    connectGuarded(ReplaceEdit1, &QPushButton::clicked, this, &TForm1::ReplaceEdit1Click);
}

void TForm1::MailBasicHerders1MouseDown(QWidget* sender) {
    PopupSourceControl = sender;
}

void TForm1::MenuItem1Click() {
    if (!PopupSourceControl)
        return;
    if (const auto file = core::editorFileForControl(PopupSourceControl->objectName()))
        openInEditor(*file);
}

void TForm1::Config1Click() {
    PopupSourceControl = Config1;
    MenuItem1Click();
}

void TForm1::WordCheck1Click() {
    openInEditor(core::flaggedWordsFile());
}

void TForm1::Config2Click() {
    // When no program can be asked to open the page, the user is told, not the error output,
    // with the page's whole path to open it by hand.
    const QString page = core::programPath(QStringLiteral("Doc/pelm.html"));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        askMessageBox(QStringLiteral("OK"), QString(), 1,
                      QStringLiteral("C*No program was found to open %1.")
                          .arg(QDir::toNativeSeparators(page)));
}

void TForm1::ReplaceEdit1Click() {
    // Loaded when it is shown; an open window keeps its edits and only comes to the front.
    if (!Form2->isVisible())
        Form2->FormShow();
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
}

// The relay list's save: the relay choice is cleared (and with it the tunnels) and the list
// reloaded from the saved lines. A line that will stop the next start is named at once; the
// list is saved anyway.
void TForm1::SaveRelayList(const QStringList& editorLines) {
    ClearRelayChoice();

    QStringList lines;
    lines.reserve(editorLines.size());
    for (const QString& line : editorLines)
        lines.append(core::trimmed(line));
    core::writeTextLines(core::systemPath(QStringLiteral("Relays.txt")), lines);

    {
        const QSignalBlocker quiet(RelayCB1);
        RelayCB1->clear();
        RelayCB1->addItems(lines);
        RelayCB1->setCurrentIndex(-1);
        RelayCB1->setEditText(QString());
    }

    const qsizetype bad = core::firstMisconfiguredRelayLine(lines);
    if (bad >= 0)
        askMessageBox(QStringLiteral("OK"), QString(), 1,
                      QStringLiteral("C*Line %1 of Relays.txt will stop the next start: \"%2\"")
                          .arg(bad + 1)
                          .arg(shownLine(lines.at(bad))));
}
