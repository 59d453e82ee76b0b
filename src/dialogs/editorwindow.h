#pragma once

#include "widgets/ondemand.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>

#include <functional>

class QPlainTextEdit;
class StyledButton;

// The data-file editor: one file at a time. Its caption names the file and is the record of
// where "Save" writes. Not modal: the main window stays usable while it is open.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    // Writes the relay list that "Save" takes from the editor, with all that goes with it; a
    // failure throws and leaves the editor open with its text.
    using RelayListSaver = std::function<void(const QStringList& lines)>;

    // The parent is the window the editor opens from and gives the focus back to.
    explicit TForm3(QWidget* parent = nullptr, RelayListSaver saveRelayList = {});

    // Loads the file into the editor under the caption, shows it and brings it to the front.
    // A file that cannot be read throws before anything changes (a hidden editor stays hidden).
    void OpenFile(const QString& path, const QString& caption);

    // Handlers.
    void FormActivate();
    void Memo1Change();
    void Close1Click();  // "Save"
    void Cancel1Click(); // "Cancel"

    // Open with changes that "Save" has not written.
    bool HasUnsavedChanges() const;

    // True when there is nothing to lose, or the user agrees to discard the unsaved
    // changes ("No" keeps the editor as it is).
    bool ConfirmDiscard();

    // The editor's text as lines.
    QStringList Lines() const;

    QPlainTextEdit* Memo1 = nullptr;
    StyledButton* Close1 = nullptr;
    StyledButton* Cancel1 = nullptr;

    // Set by every change of the text; cleared when a file is loaded (not at activation,
    // so that looking at another window never turns a save into nothing).
    bool EditorModified = false;

    // Escape and a close request from the window system: "Cancel", after asking when there
    // are unsaved changes.
    void reject() override;

signals:
    // "Save" wrote the file at this path (the relay list through its saver).
    void fileSaved(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool ConfirmWriteOver(const QString& path);
    void CloseEditor();

    RelayListSaver m_saveRelayList;
    QByteArray m_loadedFingerprint; // the file's bytes as the editor loaded them
    QByteArray m_loadedBytes;       // pelm.cfg as loaded: the lines not edited keep their bytes
    bool m_centred = false;
};

// Made at its first use.
extern OnDemand<TForm3> Form3;

// Asks a Yes/No question through the message box with the focus on "No", for answers that
// lose something; the window that asked is brought back to the front afterwards.
// True when the answer is "Yes".
bool askBeforeLosing(const QString& text);

// The editor text as lines, exactly as typed (non-breaking spaces stay).
QStringList editorTextLines(const QPlainTextEdit* editor);
