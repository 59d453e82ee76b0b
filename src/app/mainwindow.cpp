/*
 * Builds the main window in one pass and hands it over to its handlers. The constructor sets the
 * window's size and font, lets the build methods create the widgets, applies the look, connects
 * the signals and ends with FormCreate. The widgets are kept in members of TForm1 that handlers in
 * the class's other source files use directly, so the build methods must have finished before a
 * handler can run. Afterwards control comes in through signals and events; showEvent does the work
 * that belongs to the first showing.
 */
#include "app/tform1.h"

#include "app/mainwindowlook.h"

#include "core/commandline.h"
#include "dialogs/errorreport.h"
#include "dialogs/messagebox.h"
#include "settings/windowgeometry.h"
#include "widgets/bannerpanel.h"
#include "widgets/designfonts.h"
#include "widgets/messagearea.h"
#include "widgets/styledbutton.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>

// Layout of the main window: every control with its design name, position and look.

TForm1* Form1 = nullptr;
// In milliseconds, so 3 seconds. Static and not const: one changeable value for the whole program.
int TForm1::warningDurationMs = 3000;

namespace {

// Returns the same pointer with its own type, so that a widget, menu or action can be made, named
// and stored in one expression. The names are data too: MenuItem1Click passes the control's object
// name to core::editorFileForControl, so renaming a control there changes which file "Edit..."
// finds.
template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(core::designedCaption());
    // The fixed positions in the build methods are worked out for this size: the message area ends
    // at 26 + 498 = 524, and the bottom row fits between there and 556.
    resize(943, 556);
    // The title bar buttons are listed one by one, and the maximise hint is not among them.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The window's bold font before any control, which inherits it as it is made (the
    // message area gets its own font with the rest of the look).
    setFont(verdana(11, true));
    applyHintDelayStyle();
    // Siblings made later lie on top of earlier ones, so the message area comes first. The top bar
    // then covers the pixel row they share (y = 26), and the banners appear over the text when
    // they are shown.
    buildMessageArea();
    buildTopBar();
    buildBottomRow();
    buildBanners();
    buildMenus();
    applyMainWindowLook();
    nameMainWindowControls();
    connectHandlers();
    SetUpResizing();
    // Must follow connectHandlers. ControlKeys and the focus step after a send attach second slots
    // to UseTOR1, OutfileSendTo1 and Send1, and Qt calls slots in the order they were connected.
    // The other way round, the focus would be set before the control's own handler had run.
    SetUpKeys();
    // Tab goes along the top bar, into the message area, then along the bottom row.
    setTabOrder(Margin1, Memo1);
    setTabOrder(Memo1, RelayPanel1);

    createSettingsStorage();
    // The signals are connected by now, so a value changed from here on reaches its handler unless
    // the control's signals are blocked.
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::buildTopBar() {
    Panel20 = named(new QFrame(this), "Panel20");
    Panel20->setGeometry(0, 0, 943, 27);

    // The parent is the bar, so x and y count from its corner, and the buttons are hidden and
    // shown with it.
    auto button = [this](const char* name, const QString& caption, int x, int y, int w, int h) {
        auto* b = named(new StyledButton(caption, Panel20), name);
        b->setGeometry(x, y, w, h);
        return b;
    };
    AddQuotePrefix1 = button("AddQuotePrefix1", QStringLiteral("\u25B8\u2193"), 3, 1, 28, 24);
    // The buttons stand one pixel apart: the one before ends at 3 + 28 = 31 and this one starts at
    // 32, ends at 74, and the next starts at 75.
    Sent1 = button("Sent1", QStringLiteral("Sent"), 32, 1, 42, 24);
    Clear1 = button("Clear1", QStringLiteral("Clear"), 75, 1, 42, 24);
    NewsBasicHerders1 = button("NewsBasicHerders1", QStringLiteral("News"), 118, 1, 42, 24);
    MailBasicHerders1 = button("MailBasicHerders1", QStringLiteral("Mail"), 161, 1, 42, 24);

    HeaderGroups1 = named(new QComboBox(Panel20), "HeaderGroups1");
    HeaderGroups1->setGeometry(205, 1, 218, 23);
    // Covered by its banner: opened from the banner, never reached by a key.
    HeaderGroups1->setFocusPolicy(Qt::NoFocus);
    HeaderGroupsPanel1 =
        named(new BannerPanel(QStringLiteral("Templetes     "), Panel20), "HeaderGroupsPanel1");
    // Made after the list and therefore above it. It spans x 206 to 422 inside the list's 205 to
    // 423, which leaves one pixel of the list showing at either side.
    HeaderGroupsPanel1->setGeometry(206, 2, 216, 23);
    // The banner stands for the list it covers, also for the keyboard.
    HeaderGroupsPanel1->setOpensFromKeyboard(true);
    // A child of the banner, not a sibling: a press the label does not handle goes on to the
    // banner. MouseDownRecorder counts on this nesting when it keeps Image3 as the recorded
    // control.
    Image3 = named(new QLabel(HeaderGroupsPanel1), "Image3");

    UseTOR1 = named(new QCheckBox(Panel20), "UseTOR1");
    UseTOR1->setGeometry(429, 4, 18, 18);
    UseTorLbl1 = named(new QLabel(QStringLiteral("Use TOR"), Panel20), "UseTorLbl1");
    UseTorLbl1->move(446, 6);
    PortLabel1 = named(new QLabel(QStringLiteral("(port)"), Panel20), "PortLabel1");
    PortLabel1->move(498, 5);
    // An explicit hide outlasts the showing of the parent: this label, like the other controls
    // hidden here, stays away until it is shown by its own call.
    PortLabel1->hide();
    TorPort1 = named(new QLineEdit(QStringLiteral("9050"), Panel20), "TorPort1");
    TorPort1->setGeometry(533, 4, 41, 18);
    TorPort1->setAlignment(Qt::AlignCenter);
    TorPort1->setToolTip(QStringLiteral("This can be any valid remailer."));
    TorPort1->hide();
    OutfileSendTo1 = named(new QCheckBox(Panel20), "OutfileSendTo1");
    OutfileSendTo1->setGeometry(608, 4, 18, 18);
    OutfileSendTo1->setToolTip(QStringLiteral("Send to outfile only"));
    OutfileSendTo1->hide();
    OutfileLbl1 = named(new QLabel(QStringLiteral("outfile"), Panel20), "OutfileLbl1");
    OutfileLbl1->move(627, 6);
    OutfileLbl1->setToolTip(QStringLiteral("Send to outfile only"));
    OutfileLbl1->hide();
    ColPanel1 = named(new BannerPanel(QStringLiteral("1"), Panel20), "ColPanel1");
    ColPanel1->setGeometry(684, 1, 30, 24);
    ColPanel1->hide();
    FloatSpinEdit1 = named(new QSpinBox(Panel20), "FloatSpinEdit1");
    FloatSpinEdit1->setGeometry(714, 2, 50, 23);
    // The range comes before the value because a new spin box stops at 99, below the 132 allowed
    // here. Setting it lifts the initial 0 to 40, and the next line makes that 68. No handler is
    // connected yet, so neither change is acted on.
    FloatSpinEdit1->setRange(40, 132);
    FloatSpinEdit1->setValue(68);
    FloatSpinEdit1->setAlignment(Qt::AlignCenter);
    FloatSpinEdit1->setToolTip(QStringLiteral("Margin"));
    MarginOnOff1 = named(new QCheckBox(Panel20), "MarginOnOff1");
    MarginOnOff1->setGeometry(768, 4, 14, 18);
    MarginOnOff1->setToolTip(QStringLiteral("Margin On/Off"));
    MarginOnOffLbl1 = named(new QLabel(QStringLiteral("off"), Panel20), "MarginOnOffLbl1");
    MarginOnOffLbl1->move(785, 5);
    MarginOnOffLbl1->setToolTip(QStringLiteral("Margin On/Off"));
    Help1 = button("Help1", QStringLiteral("?"), 822, 4, 18, 18);
    Help1->setToolTip(QStringLiteral("Help"));
    ReplaceEdit1 = button("ReplaceEdit1", QStringLiteral("R"), 842, 4, 18, 18);
    ReplaceEdit1->setToolTip(QStringLiteral("ReFormat pairs"));
    WordCheck1 = button("WordCheck1", QStringLiteral("W"), 862, 4, 18, 18);
    WordCheck1->setToolTip(QStringLiteral("Flagged words"));
    SaveMsgs1 = button("SaveMsgs1", QStringLiteral("1"), 882, 4, 28, 18);
    SaveMsgs1->setToolTip(QStringLiteral("Save post"));
    SaveMsgs1->setDownState(true);
    Margin1 = button("Margin1", QStringLiteral("\u21B5"), 912, 4, 28, 18);
    Margin1->setToolTip(QStringLiteral("Wordwrap"));
    // Starts pressed to agree with the WidgetWidth wrapping that buildMessageArea gives Memo1. A
    // change to one starting state needs the same change to the other.
    Margin1->setDownState(true);
    // Below the bar's visible height: it exists for its hint only and is never seen.
    TorParametersBtn1 = button("TorParametersBtn1", QString(), 590, 30, 11, 11);
    TorParametersBtn1->setToolTip(QStringLiteral("Tor port"));
    TorParametersBtn1->setFocusPolicy(Qt::NoFocus);
}

void TForm1::buildMessageArea() {
    Memo1 = named(new MessageArea(this), "Memo1");
    Memo1->setGeometry(0, 26, 943, 498);
    // A Tab stop like any other control, but inside it Tab is a character: Ctrl+Tab and
    // Ctrl+Shift+Tab leave it (composing.cpp).
    Memo1->setTabChangesFocus(false);
    Memo1->setFocusPolicy(Qt::StrongFocus);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setGeometry(864, 534, 15, 14);
    // The margin handlers put the focus here; a key never does, as the user cannot see it.
    Panel1->setFocusPolicy(Qt::NoFocus);
}

void TForm1::buildBottomRow() {
    RelayCB1 = named(new QComboBox(this), "RelayCB1");
    // SaveRelayList empties the shown text with setEditText, which has an effect only on an
    // editable box.
    RelayCB1->setEditable(true);
    RelayCB1->setGeometry(3, 528, 238, 23);
    // Covered by the relay banner, which opens it.
    RelayCB1->setFocusPolicy(Qt::NoFocus);
    RelayCB1->hide();
    RelayPanel1 = named(new BannerPanel(QStringLiteral("Relays"), this), "RelayPanel1");
    RelayPanel1->setGeometry(4, 529, 221, 23);
    RelayPanel2 = named(new BannerPanel(QString(), this), "RelayPanel2");
    // Together the two panels take the place of the hidden list: 4 to 225 and 224 to 241, against
    // the list's 3 to 241. They share column 224, where this later one is on top.
    RelayPanel2->setGeometry(224, 529, 17, 23);
    Image2 = named(new QLabel(RelayPanel2), "Image2");

    // Makes the field hidden. Its parent is the window, so the position is in window coordinates,
    // unlike that of the top bar's controls.
    auto edit = [this](const char* name, const QString& text, int x, int y, int w, int h) {
        auto* e = named(new QLineEdit(text, this), name);
        e->setGeometry(x, y, w, h);
        e->hide();
        return e;
    };
    Build1 = edit("Build1", QStringLiteral("1000"), 255, 530, 80, 23);
    SaveCaption1 = edit("SaveCaption1", QString(), 568, 530, 63, 22);
    SocatIP1 = edit("SocatIP1", QStringLiteral("127.0.0.1"), 640, 530, 77, 22);
    SocatPort1 = edit("SocatPort1", QStringLiteral("4343"), 720, 530, 63, 22);

    auto button = [this](const char* name, const QString& caption, int x, int y, int w, int h) {
        auto* b = named(new StyledButton(caption, this), name);
        b->setGeometry(x, y, w, h);
        return b;
    };
    Send1 = button("Send1", QStringLiteral("Send"), 395, 529, 75, 24);
    Close1 = button("Close1", QStringLiteral("Close"), 472, 529, 75, 24);
    Config2 = button("Config2", QStringLiteral("cfg?"), 871, 533, 31, 17);
    Config1 = button("Config1", QStringLiteral("cfg"), 904, 533, 31, 17);
}

void TForm1::buildBanners() {
    // Only the left edge and the width differ between banners. All are centred in the 943 by 556
    // window to within a pixel or so: 386 + 170 / 2 = 471 across, and 253 + 50 / 2 = 278 down. A
    // new width therefore needs a new left edge.
    auto banner = [this](const char* name, const QString& caption, int left, int width) {
        auto* b = named(new BannerPanel(caption, this), name);
        b->setGeometry(left, 253, width, 50);
        b->hide();
        return b;
    };
    SendingPanel1 = banner("SendingPanel1", QStringLiteral("Sending..."), 386, 170);
    TorSendingPanel1 = banner("TorSendingPanel1", QStringLiteral("Sending with Tor"), 385, 170);
    SelectRelay1 = banner("SelectRelay1", QStringLiteral(" Select a relay..."), 386, 170);
    // The arrow points down and to the left, towards the relay panels in the bottom corner. As a
    // child of the prompt it appears and goes with it.
    Label3 = named(new QLabel(QStringLiteral("\u2199"), SelectRelay1), "Label3");
    Label3->move(7, 23);
    // A prompt only: a click on it reaches the message area under it.
    SelectRelay1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label3->setAttribute(Qt::WA_TransparentForMouseEvents);
    WarningPanelL1 = banner("WarningPanelL1", QString(), 357, 229);
    WarningLabel1 =
        named(new QLabel(QStringLiteral("'outfile' has been unchecked!"), WarningPanelL1),
              "WarningLabel1");
    WarningLabel1->setGeometry(9, 17, 212, 18);
    WarningLabel1->setAlignment(Qt::AlignCenter);
}

void TForm1::buildMenus() {
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    // The action itself does not say which control its menu was opened on. MenuItem1Click takes
    // that from PopupSourceControl, which MouseDownRecorder has set at the press before.
    MenuItem1 = named(PopupMenu1->addAction(QStringLiteral("Edit...")), "MenuItem1");

    PopupMenu2 = named(new QMenu(this), "PopupMenu2");
    ReFormatMenu1 = named(PopupMenu2->addAction(QStringLiteral("Re: Format")), "ReFormatMenu1");
    MenuItem2 = named(PopupMenu2->addMenu(QStringLiteral("Add options")), "MenuItem2");
    AddInArticleMenuItem2 = named(MenuItem2->addAction(QStringLiteral("Add  'In article...'")),
                                  "AddInArticleMenuItem2");
    AddInArticleMenuItem2->setCheckable(true);
    AddOnDateMenuItem2 =
        named(MenuItem2->addAction(QStringLiteral("Add 'On date...'")), "AddOnDateMenuItem2");
    AddOnDateMenuItem2->setCheckable(true);
    // The same choice as in the submenu, but a separate action with its own check mark, and
    // invisible at first.
    AddInArticleMenuItem1 = named(PopupMenu2->addAction(QStringLiteral("Add  'In article...'")),
                                  "AddInArticleMenuItem1");
    AddInArticleMenuItem1->setCheckable(true);
    AddInArticleMenuItem1->setVisible(false);
    AddOnDateMenuItem1 =
        named(PopupMenu2->addAction(QStringLiteral("Add 'On date...'")), "AddOnDateMenuItem1");
    AddOnDateMenuItem1->setCheckable(true);
    AddOnDateMenuItem1->setVisible(false);
    AddShowOutgoingCopyItem();
    SetUpSpelling();

    PopupMenu3 = named(new QMenu(this), "PopupMenu3");
    OutfileShowCBx1 =
        named(PopupMenu3->addAction(QStringLiteral("Show outfile checkbox")), "OutfileShowCBx1");
    OutfileShowCBx1->setCheckable(true);
    SendDummyMsgs1 =
        named(PopupMenu3->addAction(QStringLiteral("Send Dummy Msgs upon Send")), "SendDummyMsgs1");
    SendDummyMsgs1->setCheckable(true);

    PopupMenu4 = named(new QMenu(this), "PopupMenu4");
    TorMailParameters1 =
        named(PopupMenu4->addAction(QStringLiteral("Tor parameters")), "TorMailParameters1");
}

void TForm1::connectHandlers() {
    attachMainWindowMenus();
    AddFindShortcuts();
    // Told once the drop is over: a box inside the drop would hold up the program it came from.
    static_cast<MessageArea*>(Memo1)->refuseDrop = [this](const QString& why) {
        // A zero timer fires once control is back in the event loop. The text is captured by value
        // because the reference may be gone by then, and with the window as context nothing is
        // called after the window is destroyed.
        QTimer::singleShot(0, this,
                           [why] { askMessageBox(QStringLiteral("OK"), QString(), 1, why); });
    };
    connectGuarded(Send1, &QPushButton::clicked, this, &TForm1::SendButtonClick);
    connectGuarded(Sent1, &QPushButton::clicked, this, &TForm1::Sent1Click);
    connectGuarded(Close1, &QPushButton::clicked, this, &TForm1::Close1Click);
    connectGuarded(SaveMsgs1, &QPushButton::clicked, this, &TForm1::SaveMsgs1Click);
    // The toggled signal also comes when code calls setChecked with a new state, not just on a
    // click. Code that must change the box without running the handler has to block its signals.
    connectGuarded(UseTOR1, &QCheckBox::toggled, this, &TForm1::UseTOR1Click);
    connectGuarded(OutfileSendTo1, &QCheckBox::toggled, this, &TForm1::OutfileSendTo1Click);
    connectGuarded(MarginOnOff1, &QCheckBox::toggled, this, &TForm1::MarginOnOff1Change);
    connectGuarded(FloatSpinEdit1, &QSpinBox::valueChanged, this, &TForm1::FloatSpinEdit1Change);
    // Check marks of these items are set by their handlers only.
    connectGuarded(OutfileShowCBx1, &QAction::triggered, this, [this] {
        // Qt flips a checkable item before it emits triggered, so this flips it back and the
        // handler starts from the state before the click. An unchecked item arrives here checked,
        // is unchecked again, and the handler decides. The setChecked call emits toggled but not
        // triggered, so this does not call itself.
        OutfileShowCBx1->setChecked(!OutfileShowCBx1->isChecked());
        OutfileShowCBx1Click();
    });
    connectGuarded(SendDummyMsgs1, &QAction::triggered, this, [this] {
        SendDummyMsgs1->setChecked(!SendDummyMsgs1->isChecked());
        SendDummyMsgs1Click();
    });
    connectEditorHandlers();
    connectRelayHandlers();
    connectComposeHandlers();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event comes again when the window is restored or shown after being hidden. The flag
    // keeps those from moving a window the user has placed, and it is set first so that a further
    // show event during the placing does not start it again.
    if (!m_centred) {
        m_centred = true;
        placeAtFirstShowing(this);
        // The first thing a user can do is type the message.
        Memo1->setFocus(Qt::OtherFocusReason);
    }
}
