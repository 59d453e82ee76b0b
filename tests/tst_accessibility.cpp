// What assistive tools announce: every visible control of the main window has a name a
// person understands (whichever mode shows it), the design's names stay the objectNames,
// and the message box is announced with its text and answer buttons.

#include "app/tform1.h"
#include "app/windows.h"
#include "dialogs/messagebox.h"
#include "support/accessibility.h"
#include "support/testsupport.h"
#include "widgets/styledbutton.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <memory>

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

private:
    std::unique_ptr<ProgramFolder> m_folder;
};

void TestAccessibility::init() {
    m_folder = std::make_unique<ProgramFolder>();
    createWindows();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void TestAccessibility::cleanup() {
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
        for (QWidget* widget : Form1->findChildren<QWidget*>()) {
            if (!widget->isWindow() && widget->isHidden())
                widget->show();
        }
    }
    const QStringList missing = controlsWithoutName(Form1);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("\n"))));
}

void TestAccessibility::namesKeepDesignNames_data() {
    QTest::addColumn<QString>("design");
    QTest::addColumn<QString>("announced");
    QTest::addColumn<QString>("description");
    QTest::newRow("send") << "Send1"
                          << "Send"
                          << "";
    QTest::newRow("tor switch") << "UseTOR1"
                                << "Use Tor"
                                << "";
    QTest::newRow("relay list") << "RelayCB1"
                                << "Relay list"
                                << "";
    QTest::newRow("relay banner says its caption") << "RelayPanel1"
                                                   << "Relays"
                                                   << "";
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
    auto* control = Form1->findChild<QWidget*>(design);
    QVERIFY2(control, qPrintable(design));
    QCOMPARE(announcedName(control), announced);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Description), description);
}

void TestAccessibility::messageBoxAnnounced() {
    QStringList missing;
    QString boxName;
    QString boxDescription;
    QString messageText;
    QStringList buttons;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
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
            if (button->isVisibleTo(box))
                buttons.append(announcedName(button));
        }
        box->CentralMsgBxButtonCancelClick(); // always closes, so the test cannot hang
    });
    poll.start();
    const int result = askMessageBox(QStringLiteral("Yes"), QStringLiteral("No"), 2,
                                     QStringLiteral("C*Scrub 'Sent' messages file?"));

    QCOMPARE(result, 2);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("\n"))));
    QCOMPARE(boxName, QStringLiteral("Warning"));
    QCOMPARE(boxDescription, QStringLiteral("Scrub 'Sent' messages file?"));
    QCOMPARE(messageText, QStringLiteral("Scrub 'Sent' messages file?"));
    for (const char* expected : {"Yes", "No", "Close"})
        QVERIFY2(buttons.contains(QLatin1String(expected)), qPrintable(buttons.join(u',')));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
