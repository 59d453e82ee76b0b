// The windows of the program and the main window as the user sees it: every control with its
// position, size, caption, hint and initial state; its caption and first place; the right-click
// menus; the keyboard (first focus, Tab, Enter and Space), titles, tab width and labels that fit.

#include "app/tform1.h"
#include "app/windows.h"
#include "dialogs/editorwindow.h"
#include "dialogs/helpwindow.h"
#include "dialogs/localmessagebox.h"
#include "dialogs/messagebox.h"
#include "dialogs/replacementwindow.h"
#include "dialogs/sentviewer.h"
#include "dialogs/torportwindow.h"
#include "support/controls.h"
#include "support/formsteps.h"
#include "support/keyboard.h"
#include "support/testsupport.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

// Right-clicks the control and returns the popup menu that opened (closed again at once),
// or null when none did.
QMenu* menuOpenedBy(QWidget* control) {
    // Null stays the answer when no popup appears. The timer's handler writes this local by
    // reference, which holds because the timer is itself a local and dies before the function
    // returns.
    QMenu* opened = nullptr;
    QTimer timer;
    timer.setInterval(5);
    // sendEvent() below returns only when the control has handled the event, and a menu run with
    // exec() keeps it waiting in an event loop of its own. The timer fires inside that loop, notes
    // the active popup and closes it, which ends the loop and lets sendEvent() come back. Without
    // it a test would hang at the open menu.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            opened = menu;
            menu->close();
        }
    });
    timer.start();
    // A point just inside the top left corner, so that even the smallest controls, 14 to 18 pixels
    // wide, are hit.
    const QPoint at(2, 2);
    // The event carries the point twice: in the control's own coordinates and on the screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &event);
    return opened;
}

// One line per item: its caption, "[ ]" when it can be ticked (with "[x]" when ticked), a
// submenu's items indented below it, and "(hidden)" in front of items the user never sees.
QStringList describe(const QMenu* menu, const QString& indent = QString()) {
    // Works by recursion through submenus, without opening any of them, so it reads a menu that
    // has never been on screen. A separator has no text and gives a line that is empty apart from
    // its indent.
    QStringList lines;
    for (const QAction* action : menu->actions()) {
        // The indent comes first, then the hidden mark, then the caption exactly as stored, with
        // doubled spaces and any "&" left in. Expected lists must spell them the same way.
        QString line = indent + (action->isVisible() ? QString() : QStringLiteral("(hidden) ")) +
                       action->text();
        if (action->isCheckable())
            line += action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        lines.append(line);
        // A submenu's items follow their own parent line directly, two spaces deeper at each
        // level, whether or not the parent item is visible.
        if (action->menu())
            lines += describe(action->menu(), indent + QStringLiteral("  "));
    }
    return lines;
}

// Reads the role that labels and panels draw their text with. Text areas and lists draw with
// QPalette::Text instead, so look() asks their palettes directly.
QColor textColour(const QWidget* widget) {
    return widget->palette().color(QPalette::WindowText);
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, and runs one that has a
// partner ending in _data once for each row the partner adds. The init() and cleanup() slots
// surround every such row, so each row starts with fresh windows and nothing a test changes on
// Form1 reaches the next one.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowsMadeAtFirstUseOnceEach();
    void controls_data();
    void controls();
    void captionAndFirstPlace();
    void initialValues();
    void look();
    void saveButtonCaptionIsItsState();
    void digitsOnlyFields_data();
    void digitsOnlyFields();
    void popupMenus_data();
    void popupMenus();
    void torParametersDoesNothing();

    void focusAtStartInMessageArea();
    void ctrlTabLeavesMessageArea();
    void tabStopsOnlyOnVisibleControls_data();
    void tabStopsOnlyOnVisibleControls();
    void enterAndSpacePressFocusedButton_data();
    void enterAndSpacePressFocusedButton();
    void titlesAreTheCaptions();
    void tabsDrawnEightColumnsWide();
    void marginBoxKeepsFocus();
    void labelsFitTheirText();
    void messageAreaIsATabStop();
    void bannersOpenTheirListsFromTheKeyboard_data();
    void bannersOpenTheirListsFromTheKeyboard();
    void focusMarkShows_data();
    void focusMarkShows();
    void selectRelayPromptLetsClicksThrough();
    void messageAreaMenuKeepsEditingItems();

private:
    // The folder of the running test. It exists from before the windows are made until after they
    // are destroyed, and tests put input files into it by paths relative to it, such as
    // "System/Relays.txt".
    std::unique_ptr<ProgramFolder> m_folder;
};

// The folder comes first, so that it is already there for whatever the windows do while they are
// being made.
void TestMainWindow::init() {
    m_folder = std::make_unique<ProgramFolder>();
    createWindows();
}

// The reverse order of init(): the windows go while their folder still exists, so nothing they do
// on the way out finds it gone.
void TestMainWindow::cleanup() {
    destroyWindows();
    m_folder.reset();
}

// The main window is made at once; each of the others when it is first used, once, as a
// window of the main window's own.
void TestMainWindow::windowsMadeAtFirstUseOnceEach() {
    QVERIFY(Form1);
    // This has to come before the list below. Asking created() makes nothing, while turning one of
    // these names into a QWidget pointer counts as its first use and makes the window.
    QVERIFY(!MsgBxDlg1.created() && !Form3.created() && !Form4.created() && !Form5.created() &&
            !LocalMsgBxDlg1.created() && !Form2.created() && !Form6.created());
    const QList<QWidget*> made = {MsgBxDlg1, Form3, Form4, Form5, LocalMsgBxDlg1, Form2, Form6};
    QStringList names;
    QStringList classes;
    // Each window is owned by Form1 as a child object and is still a top-level window of its own.
    // Being made does not show it.
    for (QWidget* window : made) {
        QVERIFY(window && window->parent() == Form1 && window->isWindow() && window->isHidden());
        names.append(window->objectName());
        classes.append(QString::fromLatin1(window->metaObject()->className()));
    }
    // Object names and class names are compared as whole lists, so the order here must follow the
    // order of the list the windows were made in.
    QCOMPARE(names, (QStringList{"MsgBxDlg1", "Form3", "Form4", "Form5", "LocalMsgBxDlg1", "Form2",
                                 "Form6"}));
    QCOMPARE(classes, (QStringList{"TMsgBxDlg1", "TForm3", "TForm4", "TForm5", "TLocalMsgBxDlg1",
                                   "TForm2", "TForm6"}));
    // Used again: the same windows.
    QCOMPARE((QList<QWidget*>{MsgBxDlg1, Form3, Form4, Form5, LocalMsgBxDlg1, Form2, Form6}), made);

    // After destruction every name has to test as null, Form1 included. Merely looking at one of
    // the others must not bring a new window to life.
    destroyWindows();
    QVERIFY(!Form1 && !MsgBxDlg1 && !Form3 && !Form4 && !Form5 && !LocalMsgBxDlg1 && !Form2 &&
            !Form6);
    createWindows(); // cleanup() destroys them again
}

// One row for each control, with the control's object name as the row's tag; controls() finds the
// control by that tag. Positions are relative to the parent named in the row, not to the main
// window.
void TestMainWindow::controls_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry"); // width or height -1: sized by its text
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("text"); // null: not a caption to check

    // A null string switches a check off. An empty but non-null string would still be compared, so
    // the two are not interchangeable in these rows.
    const QString none;
    // Puts the arguments into the row in the order of the columns above. Both must change
    // together, because the values are matched to the columns by position.
    const auto row = [](const char* name, const char* parent, const char* kind, QRect geometry,
                        bool hidden, const QString& hint, const QString& text) {
        QTest::newRow(name) << QString::fromLatin1(parent) << QString::fromLatin1(kind) << geometry
                            << hidden << hint << text;
    };
    // Top bar.
    row("Panel20", "Form1", "QFrame", {0, 0, 943, 27}, false, none, none);
    row("AddQuotePrefix1", "Panel20", "StyledButton", {3, 1, 28, 24}, false, none, none);
    row("Sent1", "Panel20", "StyledButton", {32, 1, 42, 24}, false, none, "Sent");
    row("Clear1", "Panel20", "StyledButton", {75, 1, 42, 24}, false, none, "Clear");
    row("NewsBasicHerders1", "Panel20", "StyledButton", {118, 1, 42, 24}, false, none, "News");
    row("MailBasicHerders1", "Panel20", "StyledButton", {161, 1, 42, 24}, false, none, "Mail");
    row("HeaderGroups1", "Panel20", "QComboBox", {205, 1, 218, 23}, false, none, none);
    row("HeaderGroupsPanel1", "Panel20", "BannerPanel", {206, 2, 216, 23}, false, none,
        "Templetes     ");
    // The picture ends flush with its panel's right edge: 199 + 17 = 216, the width of
    // HeaderGroupsPanel1.
    row("Image3", "HeaderGroupsPanel1", "QLabel", {199, 0, 17, 23}, false, none, none);
    row("UseTOR1", "Panel20", "QCheckBox", {429, 4, 18, -1}, false, none, none);
    row("UseTorLbl1", "Panel20", "QLabel", {446, 6, -1, -1}, false, none, "Use TOR");
    // The Tor row moves right where the installed font is wider (labelsFitTheirText).
    row("PortLabel1", "Panel20", "QLabel", {-1, -1, -1, -1}, true, none, "(port)");
    // The -1 for left leaves the position unchecked, while the width of 41 and the height of 18
    // are still compared. The label before it has -1 throughout, so only its parent, class,
    // visibility, hint and caption are tried.
    row("TorPort1", "Panel20", "QLineEdit", {-1, -1, 41, 18}, true,
        "This can be any valid remailer.", "9050");
    row("OutfileSendTo1", "Panel20", "QCheckBox", {608, 4, 18, -1}, true, "Send to outfile only",
        none);
    row("OutfileLbl1", "Panel20", "QLabel", {627, 6, -1, -1}, true, "Send to outfile only",
        "outfile");
    row("ColPanel1", "Panel20", "BannerPanel", {684, 1, 30, 24}, true, none, "1");
    row("FloatSpinEdit1", "Panel20", "QSpinBox", {714, 2, 50, 23}, false, "Margin", none);
    row("MarginOnOff1", "Panel20", "QCheckBox", {768, 4, 14, -1}, false, "Margin On/Off", none);
    row("MarginOnOffLbl1", "Panel20", "QLabel", {785, 5, -1, -1}, false, "Margin On/Off", "off");
    row("Help1", "Panel20", "StyledButton", {822, 4, 18, 18}, false, "Help", "?");
    row("ReplaceEdit1", "Panel20", "StyledButton", {842, 4, 18, 18}, false, "ReFormat pairs", "R");
    row("WordCheck1", "Panel20", "StyledButton", {862, 4, 18, 18}, false, "Flagged words", "W");
    row("SaveMsgs1", "Panel20", "StyledButton", {882, 4, 28, 18}, false, "Save post", "1");
    row("Margin1", "Panel20", "StyledButton", {912, 4, 28, 18}, false, "Wordwrap", none);
    // Not hidden, although the user does not see it. Its place is left open here, and
    // captionAndFirstPlace() checks that it lies outside the visible part of the bar.
    row("TorParametersBtn1", "Panel20", "StyledButton", {-1, -1, 11, 11}, false, "Tor port", none);
    // Message area.
    row("Memo1", "Form1", "QPlainTextEdit", {0, 26, 943, 498}, false, none, none);
    // Partly shares its space with Config2: it spans 864 to 879 across, and Config2 starts at 871.
    // It serves as a place for the program to put the focus, not as a Tab stop.
    row("Panel1", "Form1", "QFrame", {864, 534, 15, 14}, false, none, none);
    // Bottom row.
    row("RelayCB1", "Form1", "QComboBox", {3, 528, 238, 23}, true, none, none);
    // This panel and the next one lie over RelayCB1 and together hide it: they run from 4 to 225
    // and from 224 to 241, overlapping by one pixel, and the list ends at 3 + 238 = 241 as well.
    row("RelayPanel1", "Form1", "BannerPanel", {4, 529, 221, 23}, false, none, "Relays");
    row("RelayPanel2", "Form1", "BannerPanel", {224, 529, 17, 23}, false, none, none);
    row("Image2", "RelayPanel2", "QLabel", {0, 0, 17, 23}, false, none, none);
    row("Build1", "Form1", "QLineEdit", {255, 530, 80, 23}, true, none, "1000");
    row("Send1", "Form1", "StyledButton", {395, 529, 75, 24}, false, none, "Send");
    row("Close1", "Form1", "StyledButton", {472, 529, 75, 24}, false, none, "Close");
    row("SaveCaption1", "Form1", "QLineEdit", {568, 530, 63, 22}, true, none, "");
    row("SocatIP1", "Form1", "QLineEdit", {640, 530, 77, 22}, true, none, "127.0.0.1");
    row("SocatPort1", "Form1", "QLineEdit", {720, 530, 63, 22}, true, none, "4343");
    row("Config2", "Form1", "StyledButton", {871, 533, 31, 17}, false, none, "cfg?");
    row("Config1", "Form1", "StyledButton", {904, 533, 31, 17}, false, none, "cfg");
    // Banners, hidden until their owners show them.
    row("SendingPanel1", "Form1", "BannerPanel", {386, 253, 170, 50}, true, none, "Sending...");
    // The banners are centred across the 943 pixels of the window to within a pixel or two. This
    // one has its middle at 385 + 85 = 470, and WarningPanelL1 at 357 + 114.5 = 471.5.
    row("TorSendingPanel1", "Form1", "BannerPanel", {385, 253, 170, 50}, true, none,
        "Sending with Tor");
    row("SelectRelay1", "Form1", "BannerPanel", {386, 253, 170, 50}, true, none,
        " Select a relay...");
    row("Label3", "SelectRelay1", "QLabel", {7, 23, -1, -1}, false, none, none);
    row("WarningPanelL1", "Form1", "BannerPanel", {357, 253, 229, 50}, true, none, none);
    row("WarningLabel1", "WarningPanelL1", "QLabel", {9, 17, 212, -1}, false, none,
        "'outfile' has been unchecked!");
}

void TestMainWindow::controls() {
    QFETCH(QString, parent);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(bool, hidden);
    QFETCH(QString, hint);
    QFETCH(QString, text);

    // Form1 is not among its own children, so a search from it would never find it and it has to
    // be named apart. Other parents may be nested at any depth, as HeaderGroupsPanel1 is inside
    // Panel20.
    QWidget* container = parent == QLatin1String("Form1")
                             ? Form1
                             : Form1->findChild<QWidget*>(parent, Qt::FindChildrenRecursively);
    QVERIFY(container);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // Only direct children count, so a control of the right name under another parent fails here
    // instead of being compared by a position that means something else.
    auto* control = container->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY2(control, qPrintable(name + " in " + parent));
    // Checks for the class or one derived from it, so a control may be a specialised subclass of
    // the kind in the row.
    QVERIFY2(control->inherits(kind.toLatin1()), control->metaObject()->className());
    // A negative left turns off the check of the whole position, top included; width and height
    // each have their own switch.
    if (geometry.left() >= 0)
        QCOMPARE(control->pos(), geometry.topLeft());
    if (geometry.width() >= 0)
        QCOMPARE(control->width(), geometry.width());
    if (geometry.height() >= 0)
        QCOMPARE(control->height(), geometry.height());
    // Form1 is not shown in this test, so isVisible() would be false for every control. isHidden()
    // asks whether the control itself is set to stay hidden when its parent appears.
    QCOMPARE(control->isHidden(), hidden);
    // Null: no design hint; the hint the program adds is tried in tst_accessibility.
    if (!hint.isNull())
        QCOMPARE(control->toolTip(), hint);
    // Read as a property, so that labels, buttons, panels and edit fields can all be asked in one
    // way, without casting to their classes.
    if (!text.isNull())
        QCOMPARE(control->property("text").toString(), text);
}

// Its size, minimum and maximising are tried in tst_resizing.
void TestMainWindow::captionAndFirstPlace() {
    QCOMPARE(Form1->windowTitle(), QStringLiteral("PELM Remailer Client v0.4.05"));
    // Asked before the first show, so this is the size the window was made with, without the frame
    // a window manager adds.
    QCOMPARE(Form1->size(), QSize(943, 556));
    const Qt::WindowFlags flags = Form1->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);

    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Centred on the desktop at the first show.
    const QRect desk = Form1->screen()->availableGeometry();
    // Measured from the outer frame, title bar included, so the frame and not the client area has
    // to be centred. The two pixels allowed are for both directions together and cover the
    // rounding of centres to whole pixels.
    const QPoint offCentre = Form1->frameGeometry().center() - desk.center();
    QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(QString::number(offCentre.x())));
    // The controls that should be seen are seen, the hidden ones are not.
    QVERIFY(control<StyledButton>(Form1, "Send1")->isVisible());
    // With the window on screen isVisible() is meaningful: it is true only when the control and
    // all its parents are shown.
    QVERIFY(!control<BannerPanel>(Form1, "SendingPanel1")->isVisible());
    // The hint-only button lies below the top bar, outside what the bar shows.
    QVERIFY(!control<QFrame>(Form1, "Panel20")
                 ->rect()
                 .intersects(control<StyledButton>(Form1, "TorParametersBtn1")->geometry()));
}

void TestMainWindow::initialValues() {
    QVERIFY(!control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    QVERIFY(!control<QCheckBox>(Form1, "OutfileSendTo1")->isChecked());
    QVERIFY(!control<QCheckBox>(Form1, "MarginOnOff1")->isChecked());
    // The starting margin has to lie inside the limits checked next, 40 to 132, since a spin box
    // forces any other value to the nearest limit.
    QCOMPARE(control<QSpinBox>(Form1, "FloatSpinEdit1")->value(), 68);
    QCOMPARE(control<QSpinBox>(Form1, "FloatSpinEdit1")->minimum(), 40);
    QCOMPARE(control<QSpinBox>(Form1, "FloatSpinEdit1")->maximum(), 132);
    // The alignment is a set of flags. Masking it leaves the horizontal part only, so the vertical
    // alignment is free.
    QCOMPARE(control<QSpinBox>(Form1, "FloatSpinEdit1")->alignment() & Qt::AlignHCenter,
             Qt::AlignHCenter);
    QCOMPARE(control<QLineEdit>(Form1, "TorPort1")->alignment() & Qt::AlignHCenter,
             Qt::AlignHCenter);
    // Both toggles start pressed, and this state is what gives them the red border that look()
    // expects.
    QVERIFY(control<StyledButton>(Form1, "SaveMsgs1")->isDownState());
    QVERIFY(control<StyledButton>(Form1, "Margin1")->isDownState());
    QCOMPARE(control<QComboBox>(Form1, "HeaderGroups1")->maxVisibleItems(), 16);
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->maxVisibleItems(), 16);

    // Memo1: Courier New 15 px (9 px a character), word wrap on, scroll bars as needed.
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->font().pixelSize(), 15);
    // Wide and narrow letters together make 72 pixels only if each takes 9. A substituted font
    // with proportional letters would fail here, before it upset the tab stops and the wrapping
    // that count on this width.
    QCOMPARE(QFontMetrics(control<QPlainTextEdit>(Form1, "Memo1")->font())
                 .horizontalAdvance(QStringLiteral("MMMMiiii")),
             8 * 9);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->verticalScrollBarPolicy(),
             Qt::ScrollBarAsNeeded);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->horizontalScrollBarPolicy(),
             Qt::ScrollBarAsNeeded);
}

void TestMainWindow::look() {
    const QColor navy(0x00, 0x00, 0x80);
    const QColor yellow(0xFF, 0xFF, 0x00);
    // The window's background, bold weight and text colour are defaults that child controls
    // inherit unless they set their own, which is why they are tried before the exceptions.
    QCOMPARE(Form1->palette().color(QPalette::Window), QColor(0xE7, 0xDF, 0xAD));
    QVERIFY(Form1->font().bold());
    QCOMPARE(textColour(Form1), yellow);
    for (const QLabel* label :
         {control<QLabel>(Form1, "PortLabel1"), control<QLabel>(Form1, "MarginOnOffLbl1")}) {
        QCOMPARE(textColour(label), navy);
        QVERIFY2(label->font().bold(), qPrintable(label->objectName()));
    }
    // Tor and outfile are off at start, and their labels show it from the first look.
    for (const QLabel* label :
         {control<QLabel>(Form1, "UseTorLbl1"), control<QLabel>(Form1, "OutfileLbl1")}) {
        QCOMPARE(textColour(label), QColor(0x50, 0x50, 0x50));
        QVERIFY2(label->font().bold(), qPrintable(label->objectName()));
        QVERIFY2(label->font().italic(), qPrintable(label->objectName()));
    }
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->palette().color(QPalette::Text), navy);
    // Controls with a font of their own do not take the window's bold default.
    QVERIFY(!control<QPlainTextEdit>(Form1, "Memo1")->font().bold());
    // The button is not bold and has a pixel size of its own, so a change to the window's font
    // does not reach its caption.
    QVERIFY(!control<StyledButton>(Form1, "Send1")->font().bold());
    QCOMPARE(control<StyledButton>(Form1, "Send1")->font().pixelSize(), 11);
    QCOMPARE(control<QComboBox>(Form1, "HeaderGroups1")->palette().color(QPalette::Text), navy);

    // The expected look of one banner: background, text colour and font size in pixels. Bold is
    // not a field because the loop demands it of every banner.
    struct Banner {
        const BannerPanel* panel;
        QColor face;
        QColor text;
        int pixels;
    };
    // For RelayPanel1 and HeaderGroupsPanel1 the expected face is read from the panel itself, so
    // for these two it is the text colour, size and weight that are pinned.
    const Banner banners[] = {
        {control<BannerPanel>(Form1, "SendingPanel1"), navy, yellow, 13},
        {control<BannerPanel>(Form1, "TorSendingPanel1"), QColor(0xC0, 0xC0, 0xC0), navy, 13},
        {control<BannerPanel>(Form1, "SelectRelay1"), navy, yellow, 13},
        {control<BannerPanel>(Form1, "WarningPanelL1"), QColor(0xD0, 0x00, 0x00), yellow, 13},
        {control<BannerPanel>(Form1, "RelayPanel1"),
         control<BannerPanel>(Form1, "RelayPanel1")->palette().color(QPalette::Window),
         QColor(0x80, 0x00, 0x00), 11},
        {control<BannerPanel>(Form1, "HeaderGroupsPanel1"),
         control<BannerPanel>(Form1, "HeaderGroupsPanel1")->palette().color(QPalette::Window),
         QColor(0x50, 0x50, 0x50), 11},
        {control<BannerPanel>(Form1, "ColPanel1"), QColor(0xE7, 0xDF, 0xAD), navy, 11},
    };
    for (const Banner& b : banners) {
        QCOMPARE(b.panel->palette().color(QPalette::Window), b.face);
        QCOMPARE(textColour(b.panel), b.text);
        QCOMPARE(b.panel->font().pixelSize(), b.pixels);
        QVERIFY(b.panel->font().bold());
    }
    QCOMPARE(textColour(control<QLabel>(Form1, "WarningLabel1")), yellow);
    QCOMPARE(control<QLabel>(Form1, "WarningLabel1")->alignment() & Qt::AlignHCenter,
             Qt::AlignHCenter);

    // Border colours by state: "Send" maroon, the toggles red when down and cream-yellow
    // under the pointer, every other button amber.
    QCOMPARE(control<StyledButton>(Form1, "Send1")->look().borderPressed, QColor(0x80, 0x00, 0x00));
    QCOMPARE(control<StyledButton>(Form1, "Send1")->look().borderHover, QColor(0x80, 0x00, 0x00));
    QCOMPARE(control<StyledButton>(Form1, "Clear1")->look().borderHover, QColor(0xFF, 0xCF, 0x00));
    // At rest, neither pressed nor under the pointer, the border is navy, whatever colours are set
    // for the other states.
    QCOMPARE(control<StyledButton>(Form1, "Clear1")->currentBorder(), navy);
    for (const StyledButton* toggle :
         {control<StyledButton>(Form1, "SaveMsgs1"), control<StyledButton>(Form1, "Margin1")}) {
        QCOMPARE(toggle->look().borderHover, QColor(0xEA, 0xE2, 0xBB));
        QCOMPARE(toggle->currentBorder(), QColor(0xFF, 0x00, 0x00)); // down at start
    }
    // Releasing the toggle brings its border back to navy, which shows that the red above came
    // from the state and is not a fixed colour of these buttons.
    control<StyledButton>(Form1, "Margin1")->setDownState(false);
    QCOMPARE(control<StyledButton>(Form1, "Margin1")->currentBorder(), navy);

    // Drop-down arrows are drawn pictures.
    QVERIFY(!control<QLabel>(Form1, "Image2")->pixmap().isNull());
    QVERIFY(!control<QLabel>(Form1, "Image3")->pixmap().isNull());
}

// The caption text doubles as the button's state, "1" or "0", and the picture drawn is chosen from
// it. Code may therefore go on reading and setting the text although the user never sees a digit.
void TestMainWindow::saveButtonCaptionIsItsState() {
    StyledButton* save = control<StyledButton>(Form1, "SaveMsgs1");
    QCOMPARE(save->text(), QStringLiteral("1"));
    const QImage open = save->captionPicture().toImage();
    QVERIFY(!open.isNull());
    // Setting the text alone must exchange the picture, with no further call; the two images are
    // compared to prove it.
    save->setText(QStringLiteral("0"));
    const QImage closed = save->captionPicture().toImage();
    QVERIFY(!closed.isNull());
    QVERIFY(open != closed);
    QCOMPARE(save->text(), QStringLiteral("0"));
    // Drawing shows the picture, never the bare digit: the painted button differs from one
    // that only carries the same caption text.
    StyledButton plain(QStringLiteral("0"));
    // Both buttons get the same size before they are painted, because images of different sizes
    // are unequal whatever they show.
    plain.resize(save->size());
    QVERIFY(save->grab().toImage() != plain.grab().toImage());
}

// All three fields are hidden when the window opens. The test can still type into them, since the
// key events are sent straight to the field and do not depend on the focus.
void TestMainWindow::digitsOnlyFields_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("TorPort1") << "TorPort1";
    QTest::newRow("Build1") << "Build1";
    QTest::newRow("SocatPort1") << "SocatPort1";
}

void TestMainWindow::digitsOnlyFields() {
    QFETCH(QString, name);
    auto* field = Form1->findChild<QLineEdit*>(name);
    QVERIFY(field);
    // Removes the starting value, such as "9050" in TorPort1, so that the result consists of the
    // typed keys alone.
    field->clear();
    // Typed key by key, since a restriction on input does not have to apply to text set by the
    // program. Of the seven keys the letter, the dash and the space are dropped, which leaves 9,
    // 0, 5 and 1.
    QTest::keyClicks(field, QStringLiteral("9a0-5 1"));
    QCOMPARE(field->text(), QStringLiteral("9051"));
}

// For each menu, the controls whose right click has to open it and its items in the form
// describe() writes them. Several controls share one menu, and the panels and arrow pictures are
// listed too because they receive the click in place of the list they cover.
void TestMainWindow::popupMenus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("openedFrom");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("PopupMenu1") << "PopupMenu1"
                                << QStringList{"NewsBasicHerders1",
                                               "MailBasicHerders1",
                                               "HeaderGroups1",
                                               "HeaderGroupsPanel1",
                                               "Image3",
                                               "RelayPanel1",
                                               "RelayPanel2",
                                               "Image2",
                                               "Send1"}
                                << QStringList{"Edit..."};
    QTest::newRow("PopupMenu2 replaces the edit menu")
        << "PopupMenu2" << QStringList{"Memo1"}
        << QStringList{"Re: Format",
                       "Add options",
                       "  Add  'In article...' [ ]",
                       "  Add 'On date...' [ ]",
                       "(hidden) Add  'In article...' [ ]",
                       "(hidden) Add 'On date...' [ ]",
                       "Show outgoing copy",
                       "Spelling",
                       "  Check spelling [x]",
                       "  Language"};
    QTest::newRow("PopupMenu3") << "PopupMenu3"
                                << QStringList{"Panel20", "OutfileLbl1", "OutfileSendTo1"}
                                << QStringList{"Show outfile checkbox [ ]",
                                               "Send Dummy Msgs upon Send [ ]"};
    QTest::newRow("PopupMenu4") << "PopupMenu4" << QStringList{"UseTOR1"}
                                << QStringList{"Tor parameters"};
}

void TestMainWindow::popupMenus() {
    QFETCH(QString, menu);
    QFETCH(QStringList, openedFrom);
    QFETCH(QStringList, items);

    // The menus belong directly to Form1 and are found by object name, apart from any control that
    // opens them.
    auto* popup = Form1->findChild<QMenu*>(menu, Qt::FindDirectChildrenOnly);
    QVERIFY(popup);
    // Compared before the first opening. Opening PopupMenu2 adds a separator and the editing items
    // below, which are not in the expected list and are tried in
    // messageAreaMenuKeepsEditingItems().
    QCOMPARE(describe(popup), items);
    Form1->show();
    control<QCheckBox>(Form1, "OutfileSendTo1")->show(); // hidden at start; shown by its menu item
    control<QLabel>(Form1, "OutfileLbl1")->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    for (const QString& name : openedFrom) {
        // From here to the end of the loop "control" is this local pointer and hides the helper
        // function of the same name.
        auto* control = Form1->findChild<QWidget*>(name, Qt::FindChildrenRecursively);
        QVERIFY2(control && control->window() == Form1, qPrintable(name));
        // A text area takes the right click on its viewport.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
            control = area->viewport();
        // The very same menu object has to open, not another one with equal items.
        QCOMPARE(menuOpenedBy(control), popup);
    }
}

void TestMainWindow::torParametersDoesNothing() {
    // In place before anything can open a dialog, so that an unexpected one is noted and answered
    // instead of stopping the test.
    ModalAnswerer answerer;
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(QStringLiteral("To: someone"));
    // This only proves that the menu opens from the check box. The helper closes it again without
    // choosing anything, so the item is triggered by itself below.
    QCOMPARE(menuOpenedBy(control<QCheckBox>(Form1, "UseTOR1")),
             control<QMenu>(Form1, "PopupMenu4"));
    QCOMPARE(control<QAction>(Form1, "TorMailParameters1")->text(),
             QStringLiteral("Tor parameters"));
    control<QAction>(Form1, "TorMailParameters1")->trigger();
    // Everything the item might plausibly have touched is as before: Tor is off, the port field is
    // hidden, the text is unchanged and no dialog is open or was seen.
    QVERIFY(!control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    QVERIFY(control<QLineEdit>(Form1, "TorPort1")->isHidden());
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), QStringLiteral("To: someone"));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(answerer.unexpected, 0);
    QVERIFY(answerer.seen.isEmpty());
}

void TestMainWindow::focusAtStartInMessageArea() {
    Form1->show();
    // Waiting for the window to be active, not merely exposed, matters here: Qt reports a focus
    // widget only while one of the program's windows is active.
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTRY_COMPARE(QApplication::focusWidget(), control<QPlainTextEdit>(Form1, "Memo1"));
    // Sent to whatever holds the focus, so the text arrives in Memo1 only if a user could start
    // typing at once.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("To: x"));
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), QStringLiteral("To: x"));
}

// Tab is a character in the message area; Ctrl+Tab and Ctrl+Shift+Tab take the keyboard out
// of it to a control the user can see, so that Send is reachable without the mouse.
void TestMainWindow::ctrlTabLeavesMessageArea() {
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTRY_COMPARE(QApplication::focusWidget(), control<QPlainTextEdit>(Form1, "Memo1"));
    // Without a modifier the key is typed into the text, and the single tab it leaves is the mark
    // that the later key presses must not add to.
    QTest::keyClick(control<QPlainTextEdit>(Form1, "Memo1"), Qt::Key_Tab);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), QStringLiteral("\t"));
    QTest::keyClick(control<QPlainTextEdit>(Form1, "Memo1"), Qt::Key_Tab, Qt::ControlModifier);
    QWidget* forward = QApplication::focusWidget();
    QVERIFY(forward && forward != control<QPlainTextEdit>(Form1, "Memo1"));
    QVERIFY2(userCanSee(forward), qPrintable(focusName(forward)));
    // Brings the focus back by code, so that the way backwards starts from the message area and
    // not from where Ctrl+Tab ended.
    control<QPlainTextEdit>(Form1, "Memo1")->setFocus(Qt::MouseFocusReason);
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, together with the Shift modifier.
    // Sending Key_Tab with Shift would not be what a real keyboard delivers.
    QTest::keyClick(control<QPlainTextEdit>(Form1, "Memo1"), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QWidget* backward = QApplication::focusWidget();
    // Each direction has to lead to a different control. If both led to the same one, one of the
    // neighbours could not be reached from here.
    QVERIFY(backward && backward != control<QPlainTextEdit>(Form1, "Memo1") && backward != forward);
    QVERIFY2(userCanSee(backward), qPrintable(focusName(backward)));
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), QStringLiteral("\t"));
}

// The name "Form1+modes" is no window; the test reads it as Form1 with the additional controls
// shown. The viewer is entered both at a button and in its text, since a text area may treat Tab
// differently.
void TestMainWindow::tabStopsOnlyOnVisibleControls_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("start");
    QTest::newRow("main window") << "Form1"
                                 << "Sent1";
    QTest::newRow("main window in Tor and outfile mode") << "Form1+modes"
                                                         << "Sent1";
    QTest::newRow("sent-message viewer") << "Form4"
                                         << "Scrub1";
    QTest::newRow("sent-message viewer from its text") << "Form4"
                                                       << "Memo1";
}

void TestMainWindow::tabStopsOnlyOnVisibleControls() {
    QFETCH(QString, window);
    QFETCH(QString, start);
    QWidget* shown = Form1;
    Form1->show();
    if (window == QLatin1String("Form1+modes")) {
        // As the Tor switch and the outfile menu leave them, without their file work.
        control<QLabel>(Form1, "PortLabel1")->show();
        control<QLineEdit>(Form1, "TorPort1")->show();
        control<QCheckBox>(Form1, "OutfileSendTo1")->show();
        control<QLabel>(Form1, "OutfileLbl1")->show();
    }
    if (window == QLatin1String("Form4")) {
        // Naming Form4 here makes the viewer, which does not exist until its first use.
        shown = Form4;
        Form4->show();
    }
    QVERIFY(QTest::qWaitForWindowActive(shown));
    auto* first = shown->findChild<QWidget*>(start);
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), first);

    // The round is made forwards and then backwards, because a control can be skipped in one
    // direction and still catch the focus in the other.
    for (bool backwards : {false, true}) {
        const QList<QWidget*> stops = tabStops(backwards);
        // Guards against an empty success: with no stops collected, the loop below would have
        // nothing to check and would pass.
        QVERIFY(stops.size() >= 2);
        QStringList names;
        for (QWidget* stop : stops) {
            names << focusName(stop);
            QVERIFY2(stop->window() == shown, qPrintable(focusName(stop)));
            QVERIFY2(userCanSee(stop), qPrintable(focusName(stop) + " cannot be seen"));
        }
        // Controls that must not stop the Tab key: two lists covered by their banners, a button
        // below the visible bar, and the panel that only the program focuses.
        for (const char* hidden : {"Panel1", "HeaderGroups1", "TorParametersBtn1", "RelayCB1"})
            QVERIFY2(!names.contains(QLatin1String(hidden)), qPrintable(names.join(u' ')));
        // Returns to the starting control, so that the second direction begins at the same place
        // as the first.
        first->setFocus(Qt::TabFocusReason);
    }
    // The margin handlers can still put the focus on Panel1.
    if (shown == Form1) {
        // Leaving the Tab order must not make the panel refuse the focus altogether.
        // marginBoxKeepsFocus() relies on it as the place the focus goes to.
        control<QFrame>(Form1, "Panel1")->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), control<QFrame>(Form1, "Panel1"));
    }
}

void TestMainWindow::enterAndSpacePressFocusedButton_data() {
    QTest::addColumn<int>("key");
    // The main Enter key and the one on the keypad have different key codes, so a handler that
    // knows only one of them would fail in one of these rows.
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestMainWindow::enterAndSpacePressFocusedButton() {
    QFETCH(int, key);
    ModalAnswerer answerer;
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // The focus is given as if by Tab and waited for, since a key sent to a button without the
    // focus would not show what a keyboard user gets.
    control<StyledButton>(Form1, "Sent1")->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(control<StyledButton>(Form1, "Sent1")->hasFocus());
    QTest::keyClick(control<StyledButton>(Form1, "Sent1"), Qt::Key(key));
    // Pressing Sent1 by key has to do what a click does, which is to open the viewer Form4. The
    // wait for its activation is needed before the focus can move inside it.
    QTRY_VERIFY(Form4->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(Form4));

    // The viewer's own buttons answer the same keys.
    Form4->Close1->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(Form4->Close1->hasFocus());
    QTest::keyClick(Form4->Close1, Qt::Key(key));
    QTRY_VERIFY(!Form4->isVisible());
    // The list of dialogs seen must be empty: opening and closing the viewer asks the user
    // nothing.
    QCOMPARE(answerer.seen, QStringList());
}

void TestMainWindow::titlesAreTheCaptions() {
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QCOMPARE(Form1->windowTitle(), QStringLiteral("PELM Remailer Client v0.4.05"));
    QCOMPARE(MsgBxDlg1->windowTitle(), QStringLiteral("Warning"));
    // Nothing may be appended by the toolkit to what the window manager shows.
    QCOMPARE(Form1->windowHandle()->title(), Form1->windowTitle());
    // Qt may add the application's display name when it hands a title to the window system. The
    // title Qt keeps for itself would not show that, so the text is read back from the window
    // system.
    const QString shown = windowSystemTitle(Form1);
    // Null means that the title could not be read here, not that it is empty. The test then ends
    // as skipped, and the checks above it have already counted.
    if (shown.isNull())
        QSKIP("the window system's title can be read only under X with xprop, or on Windows");
    QCOMPARE(shown, QStringLiteral("PELM Remailer Client v0.4.05"));
    control<StyledButton>(Form1, "Sent1")->click();
    QVERIFY(QTest::qWaitForWindowExposed(Form4));
    QCOMPARE(windowSystemTitle(Form4), Form4->windowTitle());
}

void TestMainWindow::tabsDrawnEightColumnsWide() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Gives the horizontal pixel of a text position. It moves a copy of the text cursor, so the
    // caret of the message area stays where it is.
    const auto xAt = [memo](int position) {
        QTextCursor at = memo->textCursor();
        at.setPosition(position);
        return memo->cursorRect(at).left();
    };
    memo->setPlainText(QStringLiteral("\tA\nabc\tB"));
    // 9 px a character in the design font: a tab stop every 72 px, as the wrap counts.
    QCOMPARE(memo->tabStopDistance(), 72.0);
    // Position 0 is before the first tab and position 1 after it, so the distance is one full tab:
    // 8 columns of 9 pixels.
    QCOMPARE(xAt(1) - xAt(0), 72);
    // Position 3 starts the second line, after the tab, the "A" and the line break; position 7 is
    // behind "abc" and its tab. Three letters take 27 pixels and the tab fills the remaining 45,
    // so the sum is 72 again.
    QCOMPARE(xAt(7) - xAt(3), 72); // "abc" then a tab ends at column 8 too

    // A font change keeps 8 columns.
    QFont larger = memo->font();
    larger.setPixelSize(20);
    memo->setFont(larger);
    // The distance is in pixels, so it has to be worked out again when the font changes. Nothing
    // is called here but setFont(), so the text area must do this by itself.
    QCOMPARE(memo->tabStopDistance(),
             8 * QFontMetricsF(larger).horizontalAdvance(QLatin1Char(' ')));
}

void TestMainWindow::marginBoxKeepsFocus() {
    QSpinBox* margin = control<QSpinBox>(Form1, "FloatSpinEdit1");
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    margin->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(margin->hasFocus());
    // The focus is looked up again for each key. If the first step sent it elsewhere, the other
    // two would miss the box and the value would stop short of 68 + 3 = 71.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(margin->value(), 71);
    QVERIFY(margin->hasFocus());

    // Typed digits all arrive.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    // Select-all before this makes the digits replace the old value. On the way the box holds "1"
    // and "10", both below the minimum of 40, and it must neither correct them nor lose the focus
    // before the last digit makes 100.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("100"));
    QCOMPARE(margin->value(), 100);
    QVERIFY(margin->hasFocus());

    // A change the program makes still sends the focus to Panel1.
    control<QPlainTextEdit>(Form1, "Memo1")->setFocus();
    QTRY_VERIFY(control<QPlainTextEdit>(Form1, "Memo1")->hasFocus());
    // The value has to differ from the 100 already there, since a spin box reports only real
    // changes. The focus is in the message area at this moment, not in the box, and that is what
    // sets this case apart from typing.
    margin->setValue(50);
    QCOMPARE(QApplication::focusWidget(), control<QFrame>(Form1, "Panel1"));
}

void TestMainWindow::labelsFitTheirText() {
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // A label fits when it is at least as large in both directions as its text and font ask for.
    // Smaller means that letters are cut off.
    const auto fits = [](const QLabel* label) {
        return label->width() >= label->sizeHint().width() &&
               label->height() >= label->sizeHint().height();
    };
    // Called again after each change of the row, with a word on the moment for the failure text. A
    // check that fails in here leaves only the lambda: the failure is recorded, and the test goes
    // on with its next line.
    const auto check = [&](const char* when) {
        for (const QLabel* label :
             {control<QLabel>(Form1, "UseTorLbl1"), control<QLabel>(Form1, "PortLabel1"),
              control<QLabel>(Form1, "OutfileLbl1"), control<QLabel>(Form1, "MarginOnOffLbl1")})
            QVERIFY2(fits(label), qPrintable(label->objectName() + " " + when));
        // Left to right without touching, never left of the design places.
        const QRect tor = control<QLabel>(Form1, "UseTorLbl1")->geometry();
        const QRect port = control<QLabel>(Form1, "PortLabel1")->geometry();
        const QRect field = control<QLineEdit>(Form1, "TorPort1")->geometry();
        // QRect::right() is the last pixel inside, so right() + 1 is the first one beside it and
        // "greater" demands a free pixel between. A label at 446 that is 50 wide has right() 495,
        // so the next may not start before 497, and the design place raises this to 498.
        QVERIFY2(port.left() >= 498 && port.left() > tor.right() + 1, when);
        QVERIFY2(field.left() >= 533 && field.left() > port.right() + 1, when);
        // The field is 41 wide, so from its design place it ends at 574 and has room before the
        // check box at 608. A wider font may push it right only until it would touch that box.
        QVERIFY2(field.right() < control<QCheckBox>(Form1, "OutfileSendTo1")->x(), when);
        QVERIFY2(control<QLabel>(Form1, "MarginOnOffLbl1")->geometry().right() <
                     control<StyledButton>(Form1, "Help1")->x(),
                 when);
        // The row moves sideways only; the heights of the label and the field stay as designed.
        QCOMPARE(port.top(), 5);
        QCOMPARE(field.top(), 4);
    };
    check("at start");
    control<QLabel>(Form1, "PortLabel1")->show();
    control<QLineEdit>(Form1, "TorPort1")->show();
    check("in Tor mode");

    // Captions changed while shown: the margin label after "On" and "Off".
    control<QCheckBox>(Form1, "MarginOnOff1")->setChecked(true);
    // Tried repeatedly, because a label may be given its new size only after the event loop has
    // run.
    QTRY_VERIFY(fits(control<QLabel>(Form1, "MarginOnOffLbl1")));
    control<QCheckBox>(Form1, "MarginOnOff1")->setChecked(false);
    // The caption after a change is written with a capital, unlike the "off" the window starts
    // with.
    QCOMPARE(control<QLabel>(Form1, "MarginOnOffLbl1")->text(), QStringLiteral("Off"));
    QTRY_VERIFY(fits(control<QLabel>(Form1, "MarginOnOffLbl1")));
    // A longer caption, as restored settings may bring, and a larger font.
    control<QLabel>(Form1, "MarginOnOffLbl1")->setText(QStringLiteral("OffOff"));
    QTRY_VERIFY(fits(control<QLabel>(Form1, "MarginOnOffLbl1")));
    QFont larger = control<QLabel>(Form1, "UseTorLbl1")->font();
    larger.setPixelSize(13);
    control<QLabel>(Form1, "UseTorLbl1")->setFont(larger);
    // Checked at once, with no waiting: a new font has to resize the label before setFont()
    // returns, and the whole row is measured right after it.
    QVERIFY(fits(control<QLabel>(Form1, "UseTorLbl1")));
    check("after a font change");
}

// Tab and Shift+Tab enter the message area from the controls around it; inside, Tab is a
// character and Ctrl+Tab, Ctrl+Shift+Tab go on to those controls.
void TestMainWindow::messageAreaIsATabStop() {
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // Margin1 is the last stop of the top bar before the message area, and RelayPanel1 the first
    // one after it. These exact neighbours are expected, where ctrlTabLeavesMessageArea() accepts
    // any visible control.
    control<StyledButton>(Form1, "Margin1")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control<StyledButton>(Form1, "Margin1"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QPlainTextEdit>(Form1, "Memo1"));
    // The same key that brought the focus in now stays inside and types a tab, so the way out
    // needs Ctrl.
    QTest::keyClick(control<QPlainTextEdit>(Form1, "Memo1"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QPlainTextEdit>(Form1, "Memo1"));
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), QStringLiteral("\t"));
    QTest::keyClick(control<QPlainTextEdit>(Form1, "Memo1"), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), control<BannerPanel>(Form1, "RelayPanel1"));
    QTest::keyClick(control<BannerPanel>(Form1, "RelayPanel1"), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), control<QPlainTextEdit>(Form1, "Memo1"));
    QTest::keyClick(control<QPlainTextEdit>(Form1, "Memo1"), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), control<StyledButton>(Form1, "Margin1"));
    // After "Send" has the focus, the keyboard gets back to the text and can undo there.
    control<StyledButton>(Form1, "Send1")->setFocus(Qt::TabFocusReason);
    // Two steps back from Send1 are needed, since one more stop lies between it and the message
    // area.
    QTest::keyClick(control<StyledButton>(Form1, "Send1"), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), control<QPlainTextEdit>(Form1, "Memo1"));
    // Undo takes back the tab typed earlier, so moving the focus around has not cleared the undo
    // history.
    QTest::keyClick(control<QPlainTextEdit>(Form1, "Memo1"), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), QString());
}

void TestMainWindow::bannersOpenTheirListsFromTheKeyboard_data() {
    QTest::addColumn<QString>("banner");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Both banners get the same five keys: Space, Enter, Down, Alt+Down and F4, which are also the
    // usual ways to open a drop-down list. Keys and modifiers travel as plain numbers and are
    // turned back into Qt types in the test.
    for (const char* banner : {"HeaderGroupsPanel1", "RelayPanel1"}) {
        const QByteArray name(banner);
        QTest::newRow(name + " Space") << banner << int(Qt::Key_Space) << 0;
        QTest::newRow(name + " Enter") << banner << int(Qt::Key_Return) << 0;
        QTest::newRow(name + " Down") << banner << int(Qt::Key_Down) << 0;
        QTest::newRow(name + " Alt+Down") << banner << int(Qt::Key_Down) << int(Qt::AltModifier);
        QTest::newRow(name + " F4") << banner << int(Qt::Key_F4) << 0;
    }
}

// A banner over a drop-down list is a Tab stop that opens its list by the list's own keys; the
// list's keys then choose.
void TestMainWindow::bannersOpenTheirListsFromTheKeyboard() {
    QFETCH(QString, banner);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    m_folder->write("System/GroupHeaders.txt",
                    "[one]\r\nTo: a@example.org\r\n\r\n[two]\r\nNewsgroups: x\r\n");
    m_folder->write("System/Relays.txt", "mail.example.com:25\r\n");
    Form1->SaveRelayList({"mail.example.com:25"}); // as the relay editor saves the list
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // Both banners run through the same steps up to the open list. Only then do they part, as
    // choosing a group has a visible result in the message area.
    const bool templates = banner == QLatin1String("HeaderGroupsPanel1");
    QWidget* panel = templates
                         ? static_cast<QWidget*>(control<BannerPanel>(Form1, "HeaderGroupsPanel1"))
                         : static_cast<QWidget*>(control<BannerPanel>(Form1, "RelayPanel1"));
    QComboBox* list = templates ? control<QComboBox>(Form1, "HeaderGroups1")
                                : control<QComboBox>(Form1, "RelayCB1");

    // Reached by Shift+Tab from the control after it.
    QWidget* after = panel->nextInFocusChain();
    // Hidden controls and those without a Tab stop are passed over, because the focus could not be
    // placed on them as by Tab. The focus chain is a ring, so the search comes round to the banner
    // itself at the latest.
    while (!(after->focusPolicy() & Qt::TabFocus) || !after->isVisible())
        after = after->nextInFocusChain();
    after->setFocus(Qt::TabFocusReason);
    // If the banner were missing from the Tab order, this step back would land on some earlier
    // control and the next line would fail.
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), panel);

    QTest::keyClick(panel, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The list is the combo box's own popup, so its view becoming visible is the sign that the key
    // has worked.
    QTRY_VERIFY(list->view()->isVisible());
    // Opened under its banner, in the design's list font.
    QCOMPARE(list->font().pixelSize(), 13);
    QVERIFY(!list->font().bold());
    // Compared in screen coordinates, since the popup is a window of its own: its top edge has to
    // be the first row of pixels below the banner.
    QCOMPARE(list->view()->window()->geometry().top(),
             panel->mapToGlobal(QPoint(0, panel->height())).y());
    // For the relays it is enough that Escape closes the list again; nothing is chosen.
    if (!templates) {
        QTest::keyClick(list->view(), Qt::Key_Escape);
        QTRY_VERIFY(!list->view()->isVisible());
        return;
    }
    // End goes to the last entry, "[two]", and Return takes it. Its header line then stands in the
    // message area, followed by two line breaks.
    QTest::keyClick(list->view(), Qt::Key_End);
    QTest::keyClick(list->view(), Qt::Key_Return);
    QTRY_VERIFY(!list->view()->isVisible());
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(),
             QStringLiteral("Newsgroups: x\n\n"));
}

// A sample of both kinds that mark the focus: two banners, a plain button, a small round-the-bar
// button and a toggle that is drawn with a picture.
void TestMainWindow::focusMarkShows_data() {
    QTest::addColumn<QString>("control");
    for (const char* name : {"HeaderGroupsPanel1", "RelayPanel1", "Send1", "Help1", "SaveMsgs1"})
        QTest::newRow(name) << name;
}

// What a keyboard user sees: the control with the focus looks different from without it.
void TestMainWindow::focusMarkShows() {
    // This local hides the helper function named control, which is why the helper is called with a
    // leading "::" further down.
    QFETCH(QString, control);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    auto* widget = Form1->findChild<QWidget*>(control);
    QVERIFY(widget && (widget->focusPolicy() & Qt::TabFocus));
    ::control<QPlainTextEdit>(Form1, "Memo1")->setFocus();
    // The first picture may be taken only when the focus has really left, otherwise both would
    // show the mark.
    QTRY_VERIFY(!widget->hasFocus());
    const QImage without = widget->grab().toImage();
    widget->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget->hasFocus());
    const QImage with = widget->grab().toImage();
    // Only a difference is demanded, not a certain look, so the mark can be redrawn without
    // touching this test.
    QVERIFY(with != without);
}

// The " Select a relay..." prompt lies over the message area and shows, but takes no click:
// the click places the caret in the text under it.
void TestMainWindow::selectRelayPromptLetsClicksThrough() {
    // Enough lines to fill the text area well past its middle, so that there are words under the
    // prompt for the click to land on.
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("line %1 with some words to click on").arg(i);
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(lines.join(u'\n'));
    control<BannerPanel>(Form1, "SelectRelay1")->show();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // The focus is moved away first. Otherwise Memo1 would have it from the start and the check
    // after the click would prove nothing.
    control<StyledButton>(Form1, "Send1")->setFocus();
    // The prompt covers 386 to 555 across and 253 to 302 down, so the click goes to about (470,
    // 277) in the window.
    const QPoint at = control<BannerPanel>(Form1, "SelectRelay1")->geometry().center();
    // Asks Qt which control would get a click there. The answer is the text's viewport only if the
    // prompt lets the mouse through, although it lies on top.
    QCOMPARE(Form1->childAt(at), control<QPlainTextEdit>(Form1, "Memo1")->viewport());
    // Sent to the window and not to a control, so that Qt looks up the receiver as it does for a
    // real click. A click sent to the text area directly would skip the very thing being tried.
    QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(control<QPlainTextEdit>(Form1, "Memo1")->hasFocus());
    // The same point in the viewport's coordinates, to ask the text which character lies there and
    // compare it with the caret.
    const QPoint inText = control<QPlainTextEdit>(Form1, "Memo1")->viewport()->mapFrom(Form1, at);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->textCursor().position(),
             control<QPlainTextEdit>(Form1, "Memo1")->cursorForPosition(inText).position());
    // The caret starts at 0 after the text is set, so a position above that shows that the click
    // has moved it.
    QVERIFY(control<QPlainTextEdit>(Form1, "Memo1")->textCursor().position() > 0);
    QVERIFY(control<BannerPanel>(Form1, "SelectRelay1")->isVisible());
}

// Below the design's items and a separator, the usual editing items with their keys; made
// afresh at every opening, never piling up.
void TestMainWindow::messageAreaMenuKeepsEditingItems() {
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(QStringLiteral("text"));
    // There has to be text on the clipboard before the menu opens, so that Paste is on offer in
    // it.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted "));
    QStringList shown;
    // Opened twice on purpose. The list kept is that of the second opening, where items left over
    // from the first would appear as duplicates.
    for (int opening = 0; opening < 2; ++opening) {
        QCOMPARE(menuOpenedBy(control<QPlainTextEdit>(Form1, "Memo1")->viewport()),
                 control<QMenu>(Form1, "PopupMenu2"));
        // Read after the menu has closed again: the added items stay in it until the next opening
        // replaces them.
        shown = describe(control<QMenu>(Form1, "PopupMenu2"));
    }
    const QStringList design = {"Re: Format",
                                "Add options",
                                "  Add  'In article...' [ ]",
                                "  Add 'On date...' [ ]",
                                "(hidden) Add  'In article...' [ ]",
                                "(hidden) Add 'On date...' [ ]",
                                "Show outgoing copy",
                                "Spelling",
                                "  Check spelling [x]",
                                "  Language"};
    // The design's items keep their place at the top, before anything that is added when the menu
    // opens.
    QCOMPARE(shown.mid(0, design.size()), design);
    QCOMPARE(shown.value(design.size()), QString()); // the separator
    // Further separators among the editing items are left out, and the "&" that marks a shortcut
    // letter is removed, so the captions can be compared as they are read.
    QStringList editing;
    for (const QString& item : shown.mid(design.size() + 1))
        if (!item.isEmpty())
            editing << QString(item).remove(u'&');
    // The exact number is what shows that nothing has piled up: a second set from the second
    // opening would make fourteen.
    QCOMPARE(editing.size(), 7);
    // The key stands behind a tab in the caption. It is written here in the platform's own
    // spelling, so the test does not depend on how a system names its keys.
    QCOMPARE(editing.first(),
             "Undo\t" + QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText));
    // The tab is part of each expected beginning, so a caption has to have exactly this name and a
    // place for its key after it.
    for (const char* item : {"Redo\t", "Cut\t", "Copy\t", "Paste\t", "Select All\t"})
        QVERIFY2(std::any_of(editing.cbegin(), editing.cend(),
                             [&](const QString& e) { return e.startsWith(item); }),
                 qPrintable(editing.join(u'|')));

    // They act on the message area: Paste pastes at the caret.
    control<QPlainTextEdit>(Form1, "Memo1")->moveCursor(QTextCursor::Start);
    // The item is looked up by caption among all items of the closed menu and triggered directly.
    // The caret is at the start, so "pasted " goes in front of "text".
    for (QAction* action : control<QMenu>(Form1, "PopupMenu2")->actions())
        if (QString(action->text()).remove(u'&').startsWith("Paste"))
            action->trigger();
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), QStringLiteral("pasted text"));
}

// Supplies main() with an application object and runs the tests. The class is defined in a source
// file and uses Q_OBJECT, so its generated code has to be included after it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
