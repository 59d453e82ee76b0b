// What assistive tools announce: every visible control of the main window has a name a
// person understands (whichever mode shows it), the design's names stay the objectNames,
// and the message box is announced with its text and answer buttons.

#include "app/tform1.h"
#include "app/windows.h"
#include "dialogs/editorwindow.h"
#include "dialogs/helpwindow.h"
#include "dialogs/messagebox.h"
#include "dialogs/replacementwindow.h"
#include "dialogs/sentviewer.h"
#include "dialogs/torportwindow.h"
#include "support/accessibility.h"
#include "support/controls.h"
#include "support/testsupport.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <memory>

// Qt Test calls a test slot once for each row of the slot with the same name ending in _data, with
// init before and cleanup after each row. The windows are therefore new for each row, and controls
// shown for one cannot influence the next.
class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyVisibleControlNamed_data();
    void everyVisibleControlNamed();
    void namesKeepDesignNames_data();
    void namesKeepDesignNames();
    void messageBoxAnnounced();
    void everyControlSaysWhatItDoes_data();
    void everyControlSaysWhatItDoes();

private:
    std::unique_ptr<ProgramFolder> m_folder;
};

void TestAccessibility::init() {
    m_folder = std::make_unique<ProgramFolder>();
    createWindows();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

// Qt Test calls this after a failed row too, because a failing check only returns from the test
// function.
void TestAccessibility::cleanup() {
    // The windows go before the folder, the reverse of init, so the folder object outlasts them.
    destroyWindows();
    m_folder.reset();
}

void TestAccessibility::everyVisibleControlNamed_data() {
    QTest::addColumn<bool>("showHidden");
    QTest::newRow("as started") << false;
    // Modes, banners and read-outs show the hidden ones later: they must be named too.
    QTest::newRow("every hidden control shown") << true;
}

void TestAccessibility::everyVisibleControlNamed() {
    QFETCH(bool, showHidden);
    if (showHidden) {
        // findChildren goes through all levels, and isHidden is true only for a widget hidden
        // itself, not for one below a hidden parent. Showing these is enough to bring up whole
        // panels. Child windows are passed over, so no dialog or menu pops up.
        for (QWidget* widget : Form1->findChildren<QWidget*>()) {
            if (!widget->isWindow() && widget->isHidden())
                widget->show();
        }
    }
    const QStringList missing = controlsWithoutName(Form1);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("\n"))));
}

// The design column is the objectName to look up, the other two are what must be read out for it.
// An empty description is a real expectation: the control must announce none.
void TestAccessibility::namesKeepDesignNames_data() {
    QTest::addColumn<QString>("design");
    QTest::addColumn<QString>("announced");
    QTest::addColumn<QString>("description");
    QTest::newRow("send") << "Send1"
                          << "Send"
                          << "Check the message and send it (Ctrl+Enter)";
    QTest::newRow("tor switch") << "UseTOR1"
                                << "Use Tor"
                                << "Send through your Tor client (right-click: Tor parameters)";
    QTest::newRow("relay list") << "RelayCB1"
                                << "Relay list"
                                << "";
    QTest::newRow("relay banner says its caption")
        << "RelayPanel1"
        << "Relays"
        << "Choose the relay that sends the message (right-click: edit the list)";
    QTest::newRow("margin column") << "FloatSpinEdit1"
                                   << "Margin column"
                                   << "Margin";
    QTest::newRow("glyph button") << "WordCheck1"
                                  << "Edit flagged words"
                                  << "Flagged words";
    QTest::newRow("folder picture") << "SaveMsgs1"
                                    << "Save sent messages"
                                    << "Save post";
    QTest::newRow("message area") << "Memo1"
                                  << "Message"
                                  << "";
}

void TestAccessibility::namesKeepDesignNames() {
    QFETCH(QString, design);
    QFETCH(QString, announced);
    QFETCH(QString, description);
    // The lookup by objectName is itself half of the test: a renamed control gives null, and the
    // check then fails with the name that was not found.
    auto* control = Form1->findChild<QWidget*>(design);
    QVERIFY2(control, qPrintable(design));
    QCOMPARE(announcedName(control), announced);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Description), description);
}

// askMessageBox returns only when the box is closed, so the box has to be read from a timer that
// fires while it is open. The lambda copies what it finds into the locals and the checks follow
// after the call, since a failing check inside the lambda would leave only the lambda.
void TestAccessibility::messageBoxAnnounced() {
    QStringList missing;
    QString boxName;
    QString boxDescription;
    QString messageText;
    QStringList buttons;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        // Null when no modal window is open or it is of another class; the next tick, 10 ms later,
        // tries again.
        auto* box = qobject_cast<TMsgBxDlg1*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        missing = controlsWithoutName(box);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
        boxName = face->text(QAccessible::Name);
        boxDescription = face->text(QAccessible::Description);
        messageText = announcedName(box->CentralMsgBxLabel);
        for (StyledButton* button : box->findChildren<StyledButton*>()) {
            // isVisibleTo leaves out a button hidden within the box, so an answer that is not
            // offered does not count as announced.
            if (button->isVisibleTo(box))
                buttons.append(announcedName(button));
        }
        box->CentralMsgBxButtonCancelClick(); // always closes, so the test cannot hang
    });
    poll.start();
    const int result = askMessageBox(QStringLiteral("Yes"), QStringLiteral("No"), 2,
                                     QStringLiteral("C*Scrub 'Sent' messages file?"));

    // 2 is the result after the cancel handler called above. The texts compared below lack the
    // leading "C*" of the string passed in, so that mark must not be read out.
    QCOMPARE(result, 2);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("\n"))));
    QCOMPARE(boxName, QStringLiteral("Warning"));
    QCOMPARE(boxDescription, QStringLiteral("Scrub 'Sent' messages file?"));
    QCOMPARE(messageText, QStringLiteral("Scrub 'Sent' messages file?"));
    // Close was not passed to askMessageBox: the box has that button by itself. Further buttons
    // would not fail the check.
    for (const char* expected : {"Yes", "No", "Close"})
        QVERIFY2(buttons.contains(QLatin1String(expected)), qPrintable(buttons.join(u',')));
}

void TestAccessibility::everyControlSaysWhatItDoes_data() {
    QTest::addColumn<QString>("window");
    for (const char* window : {"Form1", "Form3", "Form4", "Form5", "Form2", "Form6"})
        QTest::newRow(window) << window;
}

// Every button, banner, check box and field a user can see has a hint, read out as its
// description too, except the few listed here, which say what they are by themselves.
void TestAccessibility::everyControlSaysWhatItDoes() {
    QFETCH(QString, window);
    // Form6 is what remains when no name matches, so a window added to the rows needs a branch
    // here too, or Form6 would be checked under its name.
    QWidget* shown = window == QLatin1String("Form1")   ? static_cast<QWidget*>(Form1)
                     : window == QLatin1String("Form3") ? static_cast<QWidget*>(Form3)
                     : window == QLatin1String("Form4") ? static_cast<QWidget*>(Form4)
                     : window == QLatin1String("Form5") ? static_cast<QWidget*>(Form5)
                     : window == QLatin1String("Form2") ? static_cast<QWidget*>(Form2)
                                                        : static_cast<QWidget*>(Form6);
    // The status banners are messages, not controls; the text areas are the windows' content.
    const QStringList exempt = {"SendingPanel1",  "TorSendingPanel1", "SelectRelay1",
                                "WarningPanelL1", "HeaderGroups1",    "RelayCB1"};
    // Every mode's controls.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             control<QLabel>(Form1, "PortLabel1"), control<QLineEdit>(Form1, "TorPort1"),
             control<QCheckBox>(Form1, "OutfileSendTo1"), control<QLabel>(Form1, "OutfileLbl1"),
             control<BannerPanel>(Form1, "ColPanel1")})
        widget->show();
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QStringList missing;
    for (QWidget* control : shown->findChildren<QWidget*>()) {
        // Line edits inside a spin box or combo box are parts of that control and are not asked
        // for a hint of their own. Reading the parent without a null check works because each
        // widget found lies below the shown window.
        const bool kind = qobject_cast<QAbstractButton*>(control) ||
                          qobject_cast<BannerPanel*>(control) ||
                          (qobject_cast<QLineEdit*>(control) &&
                           !control->parentWidget()->inherits("QAbstractSpinBox") &&
                           !control->parentWidget()->inherits("QComboBox")) ||
                          qobject_cast<QSpinBox*>(control);
        // Only what can be seen in this very window counts, not controls of a child window. Names
        // beginning with qt_ are those Qt gives to inner parts of its own widgets.
        if (!kind || !control->isVisible() || control->window() != shown ||
            exempt.contains(control->objectName()) || control->objectName().startsWith(u"qt_"))
            continue;
        // A control without a hint is listed once, by its bare name; one whose hint does not reach
        // the description gets the suffix below, which tells the two cases apart.
        if (control->toolTip().isEmpty()) {
            missing.append(control->objectName());
            continue;
        }
        QAccessibleInterface* described = QAccessible::queryAccessibleInterface(control);
        QVERIFY(described);
        if (described->text(QAccessible::Description).isEmpty())
            missing.append(control->objectName() + QStringLiteral(" (no description)"));
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
