#pragma once

#include "core/outgoingcopy.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QSpinBox;
class BannerPanel;
class DesignLayout;
class FindReplaceDialog;
class OutgoingCopyView;
class SpellHighlighter;
class StyledButton;
class TIniPropStorage;
namespace core {
class Speller;       // spelling
class TunnelSet;     // tunnels
struct ConfigLine;   // configfile
struct RouteShown;   // route
struct TunnelTarget; // tunnel
} // namespace core

// The main window. Controls and handlers keep the names of the design so that tests and
// accessibility tools find them (every control's objectName is its member name).
// The class is split by concern over app/*.cpp; each file holds one concern.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // How long the three-second warning banner shows; tests shorten it.
    static int warningDurationMs;

    // What other windows and app/ run: the editor windows (app/windows.cpp) hand back the relay
    // list and saved data files, the Tor port window its port; the program (app/program.cpp)
    // closes on signals or ends quietly; the program's keys (app/keys.cpp) show the help and
    // send typing back to the message area. The start-up switches belong to main and tests.
    void SaveRelayList(const QStringList& editorLines);
    // A data file was saved in the editor: a new group file fills the list again at once.
    void EditorFileSaved(const QString& path);
    void TorPortChanged(const QString& port); // "Change" in the Tor port window
    // app/windows.cpp: the Tor port window saves at the program's end only when this does.
    bool SavesSettingsAtProgramEnd() const;
    void CloseOnSignal();   // SIGTERM, SIGINT, SIGHUP: a window manager's close, no questions
    void ShutDownQuietly(); // the process ends under the program (the X server is gone)
    void Help1Click();
    void FocusMessageArea(); // where typing goes on after another window closes
    static void setCheckedQuietly(QCheckBox* box, bool checked); // its handler does not run
    // Windows made outside the program (tests) run the start-up sequence only when asked.
    static bool startupAtFirstActivation;
    // The real program (not windows a test makes) sets this: the first activation then tells
    // once whether the program folder lacks the remailer.
    static bool adviseMissingRemailer;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The steps of the window's handlers that tests also run one by one, through
    // tests/support/formsteps.h.
    friend struct TForm1Steps;
    // --- margin.cpp: margin wrapping
    void WrapMessage();

    // --- archive.cpp: the sent-message archive
    bool SaveSentMessage(const QString& text);
    // The same with the text's lines (core::lineViews), for a send that has split it.
    bool SaveSentMessage(const QString& text, const std::vector<QStringView>& lines);

    // --- configfile.cpp: single lines of the remailer's configuration
    void SetConfigLine(const QString& key, const QString& newLine);

    // --- tunnel.cpp: Tor tunnels through socat
    // A new tunnel to the target on a free local port, beside those already running; its
    // command line becomes the tunnel record. Returns the port. Throws core::Failure when socat
    // is missing or cannot start.
    int StartTorTunnel(const core::TunnelTarget& target);
    void StopTorTunnels();
    // A tunnel of ours listens where "pelm.cfg" points and leads where the window shows.
    bool TorTunnelRunning();

    // --- route.cpp: "pelm.cfg" and the tunnels follow what the window shows
    // Writes the keys of the route shown in one rewrite; in Tor mode with a relay a new tunnel
    // replaces the old ones, otherwise none runs. Returns the message for the user when Tor
    // mode cannot have its tunnel; then nothing changed. Throws core::Failure when the file
    // cannot be written, also with nothing changed.
    QString TakeShownRoute();
    void ShowModeLooks(); // the labels and the Tor port follow the switches

    // --- editors.cpp: the data-file editor windows
    void MailBasicHerders1MouseDown(QWidget* sender);

    // --- settings.cpp: the persisted window settings
    void RestoreSettings(); // failures inside the handlers it runs are dropped silently
    void SaveSettings();    // a failure is reported, once, and does not stop a close

    // --- relays.cpp: the relay list, the relay choice and the Tor port window
    bool ValidateRelayList(); // false after the misconfigured-line message
    void LoadRelayList();
    void ClearRelayChoice(); // no relay chosen: empty text, "Relays", " Select a relay..."
    void RelayCB1Change(bool startupRun = false);

    // --- templates.cpp: header templates
    void GoToEmptyHeader();
    // Fills HeaderGroups1 from the group file; start-up calls it at the first activation.
    void LoadHeaderGroupNames();

    // --- startup.cpp: creation, the start-up sequence at the first activation, closing
    void FormActivate();
    void StampBuild();

    // --- composing.cpp: the message area's caret read-out, word wrap, Clear and Help
    // Text the user typed or pasted since the last send, Clear or template: a close asks
    // before throwing it away.
    bool HoldsTypedMessage() const;

    // --- sending.cpp: the Send button's pipeline and the remailer program
    void SendButtonClick();
    // True when the run succeeded: no failure words, exit code 0, no crash or stop.
    [[nodiscard]] bool RunRemailer(const QString& programName, const QString& parameterText);
    QStringList ListFolder(const QString& folder); // the folder's entries
    QString DeleteFolderFiles(const QString& folder, const QString& mask, const QString& action);

    // --- flaggedquestion.cpp: the question about flagged words, with the first one shown
    bool ConfirmFlaggedWords(const QString& text, const QStringList& matches);

    // --- outgoingcopy.cpp: "Show outgoing copy" in the message area's menu
    void AddShowOutgoingCopyItem();
    QString OutgoingCopyText() const; // what a send would write now, lines joined with "\n"
    void ShowOutgoingCopy1Click();

    // --- findreplace.cpp: find and replace in the message
    void AddFindShortcuts();
    void FindReplace(bool withReplace); // Ctrl+F, Ctrl+H
    FindReplaceDialog* findDialog();    // made at its first use
    void FindAgain(bool backward);

    // --- spelling.cpp: spell checking while typing
    void SetUpSpelling();
    void EnsureSpeller(); // the chosen (or default) dictionary, loaded at its first use
    void ListSpellingLanguages();
    void AddSpellingSuggestions(); // at the top of the message area's menu, for the word there

    // --- margin.cpp: margin wrapping
    void FloatSpinEdit1Change();
    void MarginOnOff1Change();

    // --- archive.cpp: the sent-message archive
    void Sent1Click();
    void ScrubFile(const QString& fileName);

    // --- configfile.cpp: single lines of the remailer's configuration
    void SetConfigLines(const QList<core::ConfigLine>& lines);

    // --- tunnel.cpp: Tor tunnels through socat
    void RecordTorTunnel(); // the tunnel record into "socat.txt"
    int FreeTunnelPort();   // a free port of the range on the address of SocatIP1
    // The tunnel the window shows: to the relay shown through the Tor port shown; none when no
    // relay is chosen or it cannot go into socat's arguments.
    std::optional<core::TunnelTarget> ShownTunnelTarget() const;
    bool TorListening(); // something accepts connections on the Tor port shown

    // --- route.cpp: "pelm.cfg" and the tunnels follow what the window shows
    core::RouteShown ShownRoute() const;
    // After the window was changed: takes its route, or undoes the change and says why.
    void ChangeRoute(const std::function<void()>& undo);
    // Start-up: the route of the restored window; Tor mode that cannot have its tunnel goes off.
    void TakeRouteAtStartup();
    // The route shown with the tunnel now running (Tor mode: its address and local port).
    core::RouteShown RouteAsTaken() const;
    // After the "cfg" editor saved "pelm.cfg": the route keys come back to the route shown,
    // every other line stays as saved, and the user is told which key lines were set back.
    void RouteAfterConfigSave();
    // Right before the remailer starts: "pelm.cfg" still holds, on every key line, the route
    // shown, and in Tor mode our own live tunnel listens where it points and leads where the
    // window shows, with Tor listening. Empty when the message may go; otherwise the message
    // for the user, and the remailer must not run.
    QString RouteCheckBeforeRun();
    void WarnUnlessTorListening();

    // --- modes.cpp: send modes and the warning banner
    void UseTOR1Click();
    void OutfileSendTo1Click();
    void OutfileShowCBx1Click();
    void SendDummyMsgs1Click();
    void SaveMsgs1Click();
    void ShowWarning(const QString& text);

    // --- editors.cpp: the data-file editor windows
    void MenuItem1Click();
    void WordCheck1Click();
    void Config1Click();
    void Config2Click();
    void ReplaceEdit1Click();

    // --- relays.cpp: the relay list, the relay choice and the Tor port window
    void TorPort1Click();
    void RelayPanel1Click();
    // A relay is chosen. The banner's caption holds the choice (it is what the settings keep);
    // this is the one place that reads it.
    bool RelayChosen() const;

    // --- templates.cpp: header templates
    void MailBasicHerders1Click();
    void NewsBasicHerders1Click();
    void HeaderGroups1Change();
    void HeaderGroupsPanel1Click();

    // --- startup.cpp: creation, the start-up sequence at the first activation, closing
    void Close1Click();
    void FormCreate();
    // The questions of every close (editors, the message being written, the scrub question),
    // then the settings saved; false keeps the program open.
    bool ConfirmClose();
    void FormCloseQuery();

    // --- unsent.cpp: the outgoing copy of a send that did not succeed is never lost or left
    // behind without a question
    // At start: a copy left by a crash or a kill is offered back, or scrubbed.
    void OfferUnsentMessage();
    // At a close: false keeps the program open, the unsent message back in the message area.
    bool ConfirmUnsentMessage();

    // --- firststart.cpp: what a new user must set up
    void AdviseMissingRemailer();

    // --- reply.cpp: reply re-formatting, quoting and the attribution items
    void ReFormatMenu1Click();
    void placeReplyCaret(qsizetype line); // at that line's start; -1: at the end
    void AddQuotePrefix1Click();
    void AddInArticleMenuItem2Click();
    void AddOnDateMenuItem2Click();
    void AddInArticleMenuItem1Click();
    void AddOnDateMenuItem1Click();

    // --- composing.cpp: the message area's caret read-out, word wrap, Clear and Help
    void Memo1Exit();
    void Memo1Enter();
    void Memo1KeyUp();
    void Memo1Click();
    void Margin1Click();
    void Clear1Click();
    void ShowCaretColumn();    // ColPanel1 after any caret move
    void MarkMessageUntyped(); // the message area now holds the program's text

    // --- keys.cpp: the program's keys
    void SetUpKeys();

    // --- mainwindowlayout.cpp: the controls follow the window's size
    void SetUpResizing();
    void LayOutForSize(QSize change); // change: from the design size

    // The controls, by their design names (each one's objectName): tests and accessibility
    // tools find them by that name; only the window's own code reaches them.
    // --- spelling.cpp
    QMenu* SpellMenu1 = nullptr;
    QAction* SpellCheck1 = nullptr;      // "Check spelling", persisted
    QLineEdit* SpellLanguage1 = nullptr; // hidden: the chosen language, persisted

    // --- top bar
    QFrame* Panel20 = nullptr;
    StyledButton* AddQuotePrefix1 = nullptr;
    StyledButton* Sent1 = nullptr;
    StyledButton* Clear1 = nullptr;
    StyledButton* NewsBasicHerders1 = nullptr;
    StyledButton* MailBasicHerders1 = nullptr;
    QComboBox* HeaderGroups1 = nullptr;
    BannerPanel* HeaderGroupsPanel1 = nullptr;
    QLabel* Image3 = nullptr;
    QCheckBox* UseTOR1 = nullptr;
    QLabel* UseTorLbl1 = nullptr;
    QLabel* PortLabel1 = nullptr;
    QLineEdit* TorPort1 = nullptr;
    QCheckBox* OutfileSendTo1 = nullptr;
    QLabel* OutfileLbl1 = nullptr;
    BannerPanel* ColPanel1 = nullptr;
    QSpinBox* FloatSpinEdit1 = nullptr;
    QCheckBox* MarginOnOff1 = nullptr;
    QLabel* MarginOnOffLbl1 = nullptr;
    StyledButton* Help1 = nullptr;
    StyledButton* ReplaceEdit1 = nullptr;
    StyledButton* WordCheck1 = nullptr;
    StyledButton* SaveMsgs1 = nullptr; // a toggle: isDownState()
    StyledButton* Margin1 = nullptr;   // a toggle: isDownState()
    StyledButton* TorParametersBtn1 = nullptr;

    // --- message area and the focus target of the margin
    QPlainTextEdit* Memo1 = nullptr;
    QFrame* Panel1 = nullptr;

    // --- bottom row
    QComboBox* RelayCB1 = nullptr;
    BannerPanel* RelayPanel1 = nullptr;
    BannerPanel* RelayPanel2 = nullptr;
    QLabel* Image2 = nullptr;
    QLineEdit* Build1 = nullptr;
    StyledButton* Send1 = nullptr;
    StyledButton* Close1 = nullptr;
    QLineEdit* SaveCaption1 = nullptr;
    QLineEdit* SocatIP1 = nullptr;
    QLineEdit* SocatPort1 = nullptr;
    StyledButton* Config2 = nullptr;
    StyledButton* Config1 = nullptr;

    // --- banners
    BannerPanel* SendingPanel1 = nullptr;
    BannerPanel* TorSendingPanel1 = nullptr;
    BannerPanel* SelectRelay1 = nullptr;
    QLabel* Label3 = nullptr;
    BannerPanel* WarningPanelL1 = nullptr;
    QLabel* WarningLabel1 = nullptr;

    // --- popup menus
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* ReFormatMenu1 = nullptr;
    QMenu* MenuItem2 = nullptr;
    QAction* AddInArticleMenuItem2 = nullptr;
    QAction* AddOnDateMenuItem2 = nullptr;
    QAction* AddInArticleMenuItem1 = nullptr; // hidden
    QAction* AddOnDateMenuItem1 = nullptr;    // hidden
    QAction* ShowOutgoingCopy1 = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* OutfileShowCBx1 = nullptr;
    QAction* SendDummyMsgs1 = nullptr;
    QMenu* PopupMenu4 = nullptr;
    QAction* TorMailParameters1 = nullptr;

    // The window's state, by concern. Tests reach what no control shows through
    // tests/support/formstate.h.
    friend struct TForm1State;
    // editors.cpp: the control last pressed among the recording ones
    QWidget* PopupSourceControl = nullptr;
    TIniPropStorage* IniPropStorage1 = nullptr; // settings.cpp: the persisted window settings
    bool headerGroupsLoaded = false;            // templates.cpp
    // startup.cpp: cleared once the start-up sequence has run to its end
    bool FirstActivation = false;
    // composing.cpp: display line of the caret in Memo1; -1 once the quote button used it
    int CaretLine = 0;
    int CaretCol = 0;

    // --- hidden working lists of the design
    QStringList Memo2;        // template groups
    core::OutgoingCopy Memo3; // the outgoing copy of the message, written at a send
    QStringList Memo4;        // the conversion lines of the last reply re-formatting

    // The window's own set-up in other files: its look and menus (mainwindowlook.cpp), the
    // names assistive tools announce (accessiblenames.cpp); and the event filters of its
    // controls.
    void applyMainWindowLook();   // colours, fonts, limits and pictures of the design
    void attachMainWindowMenus(); // the right-click menus, in place of the standard ones
    // Every control gets a name a person understands, for screen readers ("Send", "Use
    // Tor"); the design's name stays its objectName. Controls without a hint get one.
    void nameMainWindowControls();
    class ControlKeys;       // keys.cpp
    class MessageAreaEvents; // composing.cpp
    class MouseDownRecorder; // editors.cpp

    void buildTopBar();
    void buildMessageArea();
    void buildBottomRow();
    void buildBanners();
    void buildMenus();
    void connectHandlers();
    void connectEditorHandlers(); // editors.cpp

    void createSettingsStorage(); // settings.cpp
    void connectRelayHandlers();  // relays.cpp

    void connectComposeHandlers(); // composing.cpp
    void AddStandardEditItems();   // composing.cpp: Undo, Paste... in PopupMenu2
    QObject* m_standardEditItems = nullptr;

    bool m_centred = false;
    DesignLayout* m_layout = nullptr;   // mainwindowlayout.cpp
    bool m_restoringSettings = false;   // settings.cpp
    bool m_routeTakenAtStartup = false; // startup.cpp
    QString m_listenAddressNotice;      // startup.cpp: a restored tunnel address refused, told once
    bool m_closeAsking = false;         // startup.cpp: a close is asking its questions

    // startup.cpp: the sequence is running (its own dialogs activate the window again), and
    // after a failure it waits for the user to leave the window and come back.
    bool m_startupRunning = false;
    bool m_startupRetryArmed = true;
    void endWithoutShutDown();

    // tunnel.cpp: the command line of the tunnel started last, for "socat.txt"
    QString m_tunnelRecord;
    // archive.cpp: where the entry of the send under way starts in the archive; -1: none
    qint64 m_archiveEntryStart = -1;
    // sending.cpp, unsent.cpp: the text of the last send while its outgoing copy stays on disk
    QString m_unsentMessage;
    bool m_unsentOffered = false;  // unsent.cpp: the start-up question was asked
    bool m_closingUnasked = false; // startup.cpp: the process ends under the program

    // tunnels: the socat processes this window started (tunnel.cpp), a child of the window
    core::TunnelSet* tunnels();
    core::TunnelSet* m_tunnels = nullptr;
    OutgoingCopyView* m_outgoingCopyView = nullptr; // made at its first showing
    FindReplaceDialog* m_findDialog = nullptr;
    std::shared_ptr<core::Speller> m_speller;
    bool m_spellerLoaded = false;
    SpellHighlighter* m_spellHighlighter = nullptr;
    QMenu* m_spellLanguages = nullptr;
    QObject* m_spellingItems = nullptr; // the suggestions of the last showing
};

// The one instance.
extern TForm1* Form1;
