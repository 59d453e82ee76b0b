/*
 * Drives the choice of a relay through the real windows, in a temporary program folder and against
 * a SOCKS server of the test's own, and checks the functions behind it that judge relay lines and
 * build key lines. A choice is mostly made by setting the list's index and then emitting
 * activated(), which a change of index from code does not emit by itself. What came of it is read
 * from the banner, "pelm.cfg", the ini file and the living socat processes, which are recognised
 * by the server's port. init() prepares folder and server before a window exists, and cleanup()
 * takes the windows down before either goes.
 */
#include "app/tform1.h"
#include "app/windows.h"
#include "core/relay.h"
#include "core/route.h"
#include "dialogs/errorreport.h"
#include "dialogs/messagebox.h"
#include "dialogs/torportwindow.h"
#include "settings/inipropstorage.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include "support/controls.h"
#include "support/formsteps.h"
#include "support/processes.h"
#include "support/socks4aserver.h"
#include "support/testsupport.h"
#include "support/tunnelcheck.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The relay list: its format and validation, the list filled from it, choosing a relay
// (banner, Tor switched off, keys in "pelm.cfg", the tunnel), and the Tor port window.
class TestRelays : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void relayLines_data();
    void relayLines();
    void relayKeyLines_data();
    void relayKeyLines();
    void routeKeyLines_data();
    void routeKeyLines();
    void misconfiguredListStopsWithItsMessage();
    void listFilledAsWritten();
    void choosingFromThePopupWithTorOn();
    void choosingByMouse();
    void startupRunOnlyShowsTheRelay();
    void blankItemWritesEmptyKeys();
    void socatNeededOnlyInTorMode();
    void missingConfigKeepsTheRelayShownBefore_data();
    void missingConfigKeepsTheRelayShownBefore();
    void changeAndListSaveEndTheTunnel_data();
    void changeAndListSaveEndTheTunnel();
    void torPortWindow();
    void torPortWindowKeepsItsPlace();
    void torPortChangeRefusesBadPorts_data();
    void torPortChangeRefusesBadPorts();
    void torPortChangeAndCancel();

private:
    void startWindow();
    // Its port marks the socats that belong to the running test, so it has to stay until cleanup()
    // has seen the last of them end.
    std::unique_ptr<Socks4aServer> m_socks;
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<ModalAnswerer> m_answerer;
};

namespace {

// Three entries, chosen by index in the tests: 0 is plain, 1 is blank and 2 is padded with spaces.
// The line end after the last one adds no fourth entry.
const QByteArray relays = "mail.example.com:25\r\n\r\n  relay.example.org : 2525  \r\n";
// Only the last two lines are the relay's keys. The comment that mentions both keys and the longer
// key SMTPRelayBackup must survive every rewrite, while "smtprelay = " must be recognised in spite
// of its case and spaces.
const QByteArray baseConfig = "# SMTPRelay=old.example.net and SMTPPort=26 are replaced\r\n"
                              "SMTPRelayBackup=backup.example.net\r\n"
                              "Outfile=false\r\nPooldir=pool\r\nSendMail=true\r\n"
                              "smtprelay = mail.example.org\r\nSMTPPort=25\r\n";

// The captions of the message box each time it shows (first button of a one-button box,
// then the second button).
class CaptionWatch : public QObject {
public:
    // The watch is itself the event filter, and Qt drops the filter when the watch is destroyed at
    // the end of the test.
    CaptionWatch() { MsgBxDlg1->installEventFilter(this); }
    QStringList shown;

protected:
    // The captions are taken at the Show event, while the box still stands, and without asking
    // whether either button is visible. Returning false lets the event go on to the box.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            shown.append(MsgBxDlg1->CentralMsgBxButtonOK2->text() + u'/' +
                         MsgBxDlg1->CentralMsgBxButtonCancel->text());
        return false;
    }
};

// The piece of a socat command line that names the SOCKS port: port 40001 gives
// ",socksport=40001".
QString torMarker(quint16 port) {
    return QStringLiteral(",socksport=%1").arg(port);
}

} // namespace

void TestRelays::init() {
    // The duration is static and so shared by all tests; cleanup() puts 3000 back.
    TForm1::warningDurationMs = 50;
    m_socks = std::make_unique<Socks4aServer>();
    // The server must be listening before startWindow() asks for its port.
    QVERIFY(m_socks->listen());
    m_folder = std::make_unique<ProgramFolder>();
    m_folder->write("System/Relays.txt", relays);
    m_folder->write("pelm.cfg", baseConfig);
    m_answerer = std::make_unique<ModalAnswerer>();
}

void TestRelays::cleanup() {
    // The tests of the plain functions make no window, and others have already destroyed theirs.
    if (Form1)
        destroyWindows();
    // The processes may take a moment to go, so this waits. It needs m_socks for the port and
    // therefore stands before the resets.
    QTRY_VERIFY(livingSocatsWith(torMarker(m_socks->port())).isEmpty());
    m_answerer.reset();
    m_folder.reset();
    m_socks.reset();
    TForm1::warningDurationMs = 3000;
}

// Brings the window to the state most tests begin from: the list checked and filled, no tunnel
// yet. Needs the folder and the server from init().
void TestRelays::startWindow() {
    createWindows();
    // Tunnels lead to the test's own SOCKS server.
    control<QLineEdit>(Form1, "TorPort1")->setText(QString::number(m_socks->port()));
    // The list is checked before it is loaded; misconfiguredListStopsWithItsMessage() shows the
    // list staying empty when the check fails.
    QVERIFY(TForm1Steps::ValidateRelayList(*Form1));
    TForm1Steps::LoadRelayList(*Form1);
}

void TestRelays::relayLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("misconfigured");
    QTest::newRow("host and port") << "mail.example.com:25" << false;
    QTest::newRow("empty") << "" << false;
    // Control characters count as blank too, so this line is treated like an empty one.
    QTest::newRow("blanks and control characters") << " \t\x01 " << false;
    QTest::newRow("padding around both halves") << "  host : 25  " << false;
    QTest::newRow("no colon") << "mail.example.com" << true;
    QTest::newRow("empty port") << "mail.example.com:" << true;
    QTest::newRow("blank port") << "mail.example.com:  " << true;
    QTest::newRow("two colons") << "mail.example.com:25:26" << true;
    // Only the port half is judged; an empty host passes.
    QTest::newRow("empty host") << ":25" << false;
    QTest::newRow("plus sign") << "host:+25" << false;
    QTest::newRow("minus sign, no range") << "host:-5" << false;
    QTest::newRow("zero") << "host:0" << false;
    QTest::newRow("beyond the port range") << "host:70000" << false;
    QTest::newRow("beyond 32 bits") << "host:99999999999" << true;
    QTest::newRow("hexadecimal") << "host:0x19" << true;
    QTest::newRow("blank inside the port") << "host:2 5" << true;
    QTest::newRow("number sign: a relay") << "#host:25" << false;
    QTest::newRow("number sign comment") << "# relays of the club" << true;
    QTest::newRow("odd bytes in the host") << "h\uFFFD\u00E9st:25" << false;
    // "25" and 98 spaces fill the 100 characters, so the "x" is the 101st and is not looked at.
    QTest::newRow("only 100 characters of the port count")
        << "host:25" + QString(98, u' ') + "x" << false;
    // "25" and 97 spaces make 99 characters, so the "x" is the 100th and spoils the number.
    QTest::newRow("the 100th character counts") << "host:25" + QString(97, u' ') + "x" << true;
}

void TestRelays::relayLines() {
    QFETCH(QString, line);
    QFETCH(bool, misconfigured);
    QCOMPARE(core::isMisconfiguredRelayLine(line), misconfigured);
    // The line under test stands at index 2, between a good line and "b", which has no colon. If
    // it is refused the answer is 2; if not, the search must go on to 3. The blank line is passed
    // over but counted.
    const QStringList lines{"a:1", "", line, "b"};
    QCOMPARE(core::firstMisconfiguredRelayLine(lines), misconfigured ? 2 : 3);
}

void TestRelays::relayKeyLines_data() {
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::newRow("plain") << "mail.example.com:25"
                           << "mail.example.com"
                           << "25";
    QTest::newRow("padded") << "  relay.example.org : 2525  "
                            << "relay.example.org"
                            << "2525";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    // Building the key lines does not check the port; that is left to the check of the list. The
    // text after the colon is written as it stands.
    QTest::newRow("port not a number, as edited") << "host:abc"
                                                  << "host"
                                                  << "abc";
}

// Two lines come back even for an empty relay, "SMTPRelay=" and "SMTPPort=", so an earlier relay
// is overwritten and not left standing.
void TestRelays::relayKeyLines() {
    QFETCH(QString, relay);
    QFETCH(QString, host);
    QFETCH(QString, port);
    const QList<core::ConfigLine> lines = core::relayKeyLines(relay);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].key, QStringLiteral("SMTPRelay"));
    QCOMPARE(lines[0].line, "SMTPRelay=" + host);
    QCOMPARE(lines[1].key, QStringLiteral("SMTPPort"));
    QCOMPARE(lines[1].line, "SMTPPort=" + port);
}

// No relay and an empty relay are different things: without one the route has no relay lines at
// all, so the file's own stay. The "-" marks that case, since the empty string is itself a relay
// text.
void TestRelays::routeKeyLines_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("relay"); // "-": none chosen
    QTest::addColumn<QStringList>("lines");
    const int direct = int(core::SendMode::Direct);
    const int tor = int(core::SendMode::Tor);
    const int outfile = int(core::SendMode::Outfile);
    const QStringList directModeLines{"Outfile=false", "Pooldir=pool", "SendMail=true"};
    QTest::newRow("direct, relay chosen")
        << direct << " relay.example.org : 2525"
        << (directModeLines + QStringList{"SMTPRelay=relay.example.org", "SMTPPort=2525"});
    QTest::newRow("direct, no relay: the file's relay stays") << direct << "-" << directModeLines;
    QTest::newRow("Tor, relay chosen: the tunnel")
        << tor << "relay.example.org:2525"
        << QStringList{"Outfile=false", "Pooldir=pool", "SendMail=false", "SMTPRelay=127.0.0.1",
                       "SMTPPort=3456"};
    QTest::newRow("Tor, no relay: the file's relay stays")
        << tor << "-" << QStringList{"Outfile=false", "Pooldir=pool", "SendMail=false"};
    QTest::newRow("outfile, relay chosen")
        << outfile << "relay.example.org:2525"
        << QStringList{"Outfile=true", "Pooldir=pooltor", "SendMail=true",
                       "SMTPRelay=relay.example.org", "SMTPPort=2525"};
    QTest::newRow("outfile, no relay")
        << outfile << "-" << QStringList{"Outfile=true", "Pooldir=pooltor", "SendMail=true"};
}

void TestRelays::routeKeyLines() {
    QFETCH(int, mode);
    QFETCH(QString, relay);
    QFETCH(QStringList, lines);
    core::RouteShown route;
    route.mode = core::SendMode(mode);
    // For "-" the relay is left unset instead of being set to an empty text.
    if (relay != QLatin1String("-"))
        route.relay = relay;
    // The tunnel's address is filled in for every row, so the direct and outfile rows also prove
    // that it is not used there.
    route.tunnelHost = QStringLiteral("127.0.0.1");
    route.tunnelPort = 3456;
    QStringList written;
    for (const core::ConfigLine& line : core::routeKeyLines(route)) {
        // A line that did not begin with its own key would replace one key in the file with
        // another.
        QVERIFY(line.line.startsWith(line.key + u'='));
        written.append(line.line);
    }
    QCOMPARE(written, lines);
}

void TestRelays::misconfiguredListStopsWithItsMessage() {
    // The third line has two colons; the blank second line is passed over.
    m_folder->write("System/Relays.txt", "mail.example.com:25\r\n\r\nrelay.example.org:25:26\r\n");
    createWindows();
    CaptionWatch captions;
    // The answer has to be queued beforehand, because the box is shown and answered inside the
    // call below.
    m_answerer->queue(2);
    QVERIFY(!TForm1Steps::ValidateRelayList(*Form1));
    QCOMPARE(m_answerer->seen,
             QStringList{"box:Misconfigured line in Relays.txt file!  Fix and restart."});
    QCOMPARE(captions.shown, QStringList{"Exit/No"});
    // The check by itself puts nothing into the list.
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->count(), 0);

    // A missing list is a file error; the program goes on.
    QFile::remove(m_folder->file("System/Relays.txt"));
    runGuarded(Form1, [] { TForm1Steps::ValidateRelayList(*Form1); });
    // The first entry is the box from above, so the file error is the second.
    QCOMPARE(m_answerer->seen.size(), qsizetype(2));
    QVERIFY(m_answerer->seen.last().startsWith("error:Cannot open file"));
}

void TestRelays::listFilledAsWritten() {
    startWindow();
    QStringList items;
    for (int i = 0; i < control<QComboBox>(Form1, "RelayCB1")->count(); ++i)
        items.append(control<QComboBox>(Form1, "RelayCB1")->itemText(i));
    // Blank line and padding are kept as written; trimming happens only when the keys are built
    // from an entry.
    QCOMPARE(items, (QStringList{"mail.example.com:25", "", "  relay.example.org : 2525  "}));
    // Nothing was chosen: the list's text stays empty.
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->currentText(), QString());
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(), QStringLiteral("Relays"));
    QVERIFY(!control<BannerPanel>(Form1, "SelectRelay1")->isHidden());
    // The remembered values are read as the windows are made, so the old windows go before the ini
    // file is replaced and new ones are created.
    destroyWindows();

    // A remembered relay stays chosen when the list is filled.
    m_folder->write("tst_relays.ini", "[TApplication.Form1]\r\nRelayCB1_Text=x.example:1\r\n"
                                      "RelayPanel1_Caption=x.example:1\r\n");
    startWindow();
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->currentText(), QStringLiteral("x.example:1"));
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(), QStringLiteral("x.example:1"));
    QVERIFY(control<BannerPanel>(Form1, "SelectRelay1")->isHidden());
    destroyWindows();

    // An empty banner counts as no relay chosen.
    m_folder->write("tst_relays.ini", "[TApplication.Form1]\r\nRelayCB1_Text=x.example:1\r\n"
                                      "RelayPanel1_Caption=\r\n");
    // The list's remembered text is dropped as well, so list and banner cannot disagree about
    // whether a relay is chosen.
    startWindow();
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->currentText(), QString());
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(), QStringLiteral("Relays"));
    QVERIFY(!control<BannerPanel>(Form1, "SelectRelay1")->isHidden());
    QCOMPARE(m_answerer->seen, QStringList());
}

// With Tor on, the user opens the list from the banner and picks the padded relay with the
// keyboard: the banner shows the line as written, Tor stays on without a warning, the Tor
// keys replace the key lines only, and one tunnel leads to that relay (trimmed).
void TestRelays::choosingFromThePopupWithTorOn() {
    startWindow();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Index 0 stays current although its text is cleared. The popup therefore opens on the first
    // entry, and two presses of Down lead over the blank one to the padded relay at index 2.
    control<QComboBox>(Form1, "RelayCB1")->setCurrentIndex(0);
    control<QComboBox>(Form1, "RelayCB1")->setEditText(QString());
    control<QCheckBox>(Form1, "UseTOR1")->click();
    QVERIFY(control<QCheckBox>(Form1, "UseTOR1")->isChecked());

    // Made after Tor was switched on, so it records only the warnings that the choice itself
    // brings.
    WarningWatch warnings;
    control<BannerPanel>(Form1, "RelayPanel1")->setFocus();
    QTest::keyClick(control<BannerPanel>(Form1, "RelayPanel1"), Qt::Key_Space);
    auto* popup = qobject_cast<QWidget*>(QApplication::activePopupWidget());
    QVERIFY(popup);
    const QPoint bannerBottom =
        control<BannerPanel>(Form1, "RelayPanel1")
            ->mapToGlobal(QPoint(0, control<BannerPanel>(Form1, "RelayPanel1")->height()));
    const QPoint bannerTop = control<BannerPanel>(Form1, "RelayPanel1")->mapToGlobal(QPoint(0, 0));
    const QRect screen = Form1->screen()->availableGeometry();
    // The popup is kept on the screen. QRect::right() is the last column inside, hence the + 1: on
    // columns 0 to 1919 a popup 300 wide may start at 1620 at most.
    QCOMPARE(popup->x(), qBound(screen.left(), bannerTop.x(), screen.right() - popup->width() + 1));
    // It opens directly below the banner or, failing that, directly above it; bottom() is the
    // popup's last row, so it must be one less than the banner's top.
    QVERIFY2(popup->y() == bannerBottom.y() || popup->geometry().bottom() == bannerTop.y() - 1,
             qPrintable(QStringLiteral("%1 %2").arg(popup->y()).arg(bannerTop.y())));
    QTest::keyClick(control<QComboBox>(Form1, "RelayCB1")->view(), Qt::Key_Down);
    QTest::keyClick(control<QComboBox>(Form1, "RelayCB1")->view(), Qt::Key_Down);
    QTest::keyClick(control<QComboBox>(Form1, "RelayCB1")->view(), Qt::Key_Return);

    QTRY_COMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(),
                 QStringLiteral("  relay.example.org : 2525  "));
    QVERIFY(control<BannerPanel>(Form1, "SelectRelay1")->isHidden());
    QVERIFY(control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    QCOMPARE(warnings.shown, QStringList());
    // The whole file is compared, so a changed comment, backup key or order of lines would show.
    // The port is the one the tunnel listens on, as the window shows it.
    QCOMPARE(m_folder->read("pelm.cfg"),
             QByteArray("# SMTPRelay=old.example.net and SMTPPort=26 are replaced\r\n"
                        "SMTPRelayBackup=backup.example.net\r\n"
                        "Outfile=false\r\nPooldir=pool\r\nSendMail=false\r\n"
                        "SMTPRelay=127.0.0.1\r\nSMTPPort=" +
                        control<QLineEdit>(Form1, "SocatPort1")->text().toUtf8() + "\r\n"));
    QVERIFY(tunnelServesShownRoute(Form1));
    // The process may still be starting, so its command line is waited for. It names the relay
    // without the padding that the banner keeps.
    QTRY_COMPARE(
        livingSocatsWith("SOCKS4A:127.0.0.1:relay.example.org:2525" + torMarker(m_socks->port()))
            .size(),
        qsizetype(1));
    QVERIFY(m_folder->read("socat.txt").contains("relay.example.org:2525,socksport="));
    QCOMPARE(Form1->focusWidget(), control<QPlainTextEdit>(Form1, "Memo1"));
    QCOMPARE(m_answerer->seen, QStringList());
}

void TestRelays::choosingByMouse() {
    startWindow();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTest::mouseClick(control<QLabel>(Form1, "Image2"), Qt::LeftButton);
    QTRY_VERIFY(control<QComboBox>(Form1, "RelayCB1")->view()->isVisible());
    QAbstractItemView* view = control<QComboBox>(Form1, "RelayCB1")->view();
    const QRect first = view->visualRect(view->model()->index(0, 0));
    // Mouse events for an item view go to its viewport, and visualRect() is given in the
    // viewport's coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
    QTRY_COMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(),
                 QStringLiteral("mail.example.com:25"));
    QVERIFY(m_folder->read("pelm.cfg").endsWith("SMTPRelay=mail.example.com\r\nSMTPPort=25\r\n"));

    // Closing the list without a choice changes nothing.
    emit control<BannerPanel>(Form1, "RelayPanel1")->clicked();
    QTRY_VERIFY(control<QComboBox>(Form1, "RelayCB1")->view()->isVisible());
    QTest::keyClick(control<QComboBox>(Form1, "RelayCB1")->view(), Qt::Key_Escape);
    QTRY_VERIFY(!control<QComboBox>(Form1, "RelayCB1")->view()->isVisible());
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(),
             QStringLiteral("mail.example.com:25"));
}

// The start-up run shows the remembered relay and changes nothing else: start-up takes the
// route after it.
void TestRelays::startupRunOnlyShowsTheRelay() {
    startWindow();
    control<QCheckBox>(Form1, "UseTOR1")->click();
    // Read after Tor was switched on, because the switch writes the route's keys itself.
    const QByteArray config = m_folder->read("pelm.cfg");
    // Sets the text without emitting activated(), so the call below is the only thing that handles
    // the relay.
    control<QComboBox>(Form1, "RelayCB1")->setEditText("mail.example.com:25");
    WarningWatch warnings;
    // The true marks the start-up run. A user's choice with Tor on would write the keys and start
    // a tunnel; the checks below show that neither happens here.
    TForm1Steps::RelayCB1Change(*Form1, true);
    QVERIFY(control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    QCOMPARE(warnings.shown, QStringList());
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(),
             QStringLiteral("mail.example.com:25"));
    QVERIFY(control<BannerPanel>(Form1, "SelectRelay1")->isHidden());
    QCOMPARE(m_folder->read("pelm.cfg"), config);
    QVERIFY(livingSocatsWith(torMarker(m_socks->port())).isEmpty());
    QCOMPARE(m_answerer->seen, QStringList());
}

void TestRelays::blankItemWritesEmptyKeys() {
    startWindow();
    // Index 1 is the blank line. Choosing it is a real choice: the banner becomes empty instead of
    // "Relays", and both keys are written without a value.
    control<QComboBox>(Form1, "RelayCB1")->setCurrentIndex(1);
    emit control<QComboBox>(Form1, "RelayCB1")
        ->activated(control<QComboBox>(Form1, "RelayCB1")->currentIndex());
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(), QString());
    QVERIFY(m_folder->read("pelm.cfg").endsWith("SMTPRelay=\r\nSMTPPort=\r\n"));
    QCOMPARE(m_answerer->seen, QStringList());
}

// Outside Tor mode no tunnel is needed: without socat a relay choice writes the relay's keys
// and says nothing. In Tor mode the choice is refused and the relay shown before stays, with
// its tunnel.
void TestRelays::socatNeededOnlyInTorMode() {
    startWindow();
    QTemporaryDir emptyPath;
    {
        // With an empty folder as the search path socat cannot be found. The override ends with
        // the block, so the switch to Tor below finds it again.
        const PathOverride path(emptyPath.path());
        control<QComboBox>(Form1, "RelayCB1")->setCurrentIndex(2);
        emit control<QComboBox>(Form1, "RelayCB1")->activated(2);
    }
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(),
             QStringLiteral("  relay.example.org : 2525  "));
    QVERIFY(
        m_folder->read("pelm.cfg").endsWith("SMTPRelay=relay.example.org\r\nSMTPPort=2525\r\n"));
    QCOMPARE(m_answerer->seen, QStringList());
    // The file appears once a socat has run, so its absence shows that none was tried.
    QVERIFY(!m_folder->exists("socat.txt"));

    control<QCheckBox>(Form1, "UseTOR1")->click();
    QVERIFY(tunnelServesShownRoute(Form1));
    // Both are taken with the tunnel up. The refused choice must leave them as they are: no key
    // rewritten and no second socat started.
    const QByteArray config = m_folder->read("pelm.cfg");
    const QByteArray record = m_folder->read("socat.txt");
    m_answerer->queue(1);
    {
        const PathOverride path(emptyPath.path());
        control<QComboBox>(Form1, "RelayCB1")->setCurrentIndex(0);
        emit control<QComboBox>(Form1, "RelayCB1")->activated(0);
    }
    QCOMPARE(m_answerer->seen, QStringList{"box:Tor mode needs the program socat, and none was "
                                           "found.  Install socat first."});
    QVERIFY(control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(),
             QStringLiteral("  relay.example.org : 2525  "));
    // The list itself had already moved to index 0, so its text must be set back along with the
    // banner.
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->currentText(),
             QStringLiteral("  relay.example.org : 2525  "));
    QCOMPARE(m_folder->read("pelm.cfg"), config);
    QCOMPARE(m_folder->read("socat.txt"), record);
    QVERIFY(tunnelServesShownRoute(Form1));
}

// "pelm.cfg" cannot be written: the relay shown before comes back, in direct mode and in Tor
// mode (with its tunnel), and the error is shown.
void TestRelays::missingConfigKeepsTheRelayShownBefore_data() {
    QTest::addColumn<bool>("tor");
    QTest::newRow("direct") << false;
    QTest::newRow("Tor") << true;
}

void TestRelays::missingConfigKeepsTheRelayShownBefore() {
    QFETCH(bool, tor);
    startWindow();
    // A first choice that succeeds gives the failing one something to come back to.
    control<QComboBox>(Form1, "RelayCB1")->setCurrentIndex(2);
    emit control<QComboBox>(Form1, "RelayCB1")->activated(2);
    if (tor)
        control<QCheckBox>(Form1, "UseTOR1")->click();
    const QString port = control<QLineEdit>(Form1, "SocatPort1")->text();
    // Removed only now, since the choice and the switch to Tor both need the file.
    QFile::remove(m_folder->file("pelm.cfg"));
    control<QComboBox>(Form1, "RelayCB1")->setCurrentIndex(0);
    emit control<QComboBox>(Form1, "RelayCB1")->activated(0);
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(),
             QStringLiteral("  relay.example.org : 2525  "));
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->currentText(),
             QStringLiteral("  relay.example.org : 2525  "));
    QVERIFY(control<BannerPanel>(Form1, "SelectRelay1")->isHidden());
    QCOMPARE(control<QCheckBox>(Form1, "UseTOR1")->isChecked(), tor);
    QVERIFY(!m_folder->exists("pelm.cfg"));
    QCOMPARE(m_answerer->seen.size(), qsizetype(1));
    QVERIFY(m_answerer->seen.first().startsWith("error:Cannot open file"));
    QCOMPARE(control<QLineEdit>(Form1, "SocatPort1")->text(), port);
    // The tunnel must be the old one and not a replacement: exactly one socat leads to the test's
    // server, and the one listening on the remembered port is that same process.
    const QList<qint64> socats = livingSocatsWith(torMarker(m_socks->port()));
    QCOMPARE(socats.size(), qsizetype(tor ? 1 : 0));
    if (tor)
        QCOMPARE(livingSocatsWith("TCP-LISTEN:" + port + ","), socats);

    // From "Relays": it comes back too.
    QTest::mouseClick(control<QLineEdit>(Form1, "TorPort1"), Qt::LeftButton);
    // The port is unchanged, yet the click still clears the choice. The failing choice that
    // follows must then return to "Relays" and an empty list text.
    Form6->Change1->click(); // the Tor port "changed": no relay chosen
    control<QComboBox>(Form1, "RelayCB1")->setCurrentIndex(0);
    emit control<QComboBox>(Form1, "RelayCB1")->activated(0);
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(), QStringLiteral("Relays"));
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->currentText(), QString());
    QVERIFY(!control<BannerPanel>(Form1, "SelectRelay1")->isHidden());
}

void TestRelays::changeAndListSaveEndTheTunnel_data() {
    QTest::addColumn<bool>("portChange");
    QTest::newRow("Tor port changed") << true;
    QTest::newRow("relay list saved") << false;
}

// Both leave no relay chosen: the tunnel to the relay shown before ends, "pelm.cfg" keeps what
// it holds, and a Tor send is refused until a relay is chosen again.
void TestRelays::changeAndListSaveEndTheTunnel() {
    // The two rows differ only in how the choice is cleared; everything checked before and after
    // is the same.
    QFETCH(bool, portChange);
    startWindow();
    control<QComboBox>(Form1, "RelayCB1")->setCurrentIndex(0);
    emit control<QComboBox>(Form1, "RelayCB1")->activated(0);
    control<QCheckBox>(Form1, "UseTOR1")->click();
    // A loaded machine may take the new socat longer to listen than the client waits.
    QTRY_VERIFY(tunnelServesShownRoute(Form1));
    const QByteArray config = m_folder->read("pelm.cfg");
    // A second server gives the changed port something real to lead to, so that a tunnel through
    // it can be served later.
    Socks4aServer otherTor;
    QVERIFY(otherTor.listen());
    if (portChange) {
        QTest::mouseClick(control<QLineEdit>(Form1, "TorPort1"), Qt::LeftButton);
        Form6->TorPort1->setText(QString::number(otherTor.port()));
        Form6->Change1->click();
        QCOMPARE(control<QLineEdit>(Form1, "TorPort1")->text(), QString::number(otherTor.port()));
    } else {
        Form1->SaveRelayList(QString::fromUtf8(relays).split("\r\n"));
    }
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(), QStringLiteral("Relays"));
    QVERIFY(control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    // Checked without waiting: the old tunnel has to be gone by the time the click or the save
    // returns.
    QVERIFY(livingSocatsWith(torMarker(m_socks->port())).isEmpty());
    QVERIFY(!tunnelServesShownRoute(Form1));
    QCOMPARE(m_folder->read("pelm.cfg"), config);

    // The next choice goes through the port shown now.
    control<QComboBox>(Form1, "RelayCB1")->setCurrentIndex(0);
    emit control<QComboBox>(Form1, "RelayCB1")->activated(0);
    QTRY_VERIFY(tunnelServesShownRoute(Form1));
    // After a port change the new tunnel must go through the second server; after a save of the
    // list it still goes through the first.
    const quint16 torPort = portChange ? otherTor.port() : m_socks->port();
    QTRY_COMPARE(livingSocatsWith(torMarker(torPort)).size(), qsizetype(1));
    QCOMPARE(m_answerer->seen, QStringList());
    // cleanup() waits only for socats on the port of m_socks, and otherTor ends with this
    // function, so a tunnel leading to it is ended here.
    endTunnelsUnderWindow(Form1);
}

void TestRelays::torPortWindow() {
    startWindow();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QCOMPARE(Form6->windowTitle(), QStringLiteral("Change Tor port number"));
    QCOMPARE(Form6->size(), QSize(183, 76));
    QVERIFY(Form6->windowFlags() & Qt::Tool);
    QVERIFY(!(Form6->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(Form6->palette().color(QPalette::Window), QColor(0xE7, 0xDF, 0xAD));
    QCOMPARE(Form6->UseTorLbl1->text(), QStringLiteral("TOR port:"));
    QCOMPARE(Form6->UseTorLbl1->pos(), QPoint(42, 16));
    QCOMPARE(Form6->TorPort1->geometry(), QRect(99, 15, 41, 18));
    // The main window's box already holds the test server's port; this one takes it over only when
    // it is opened.
    QCOMPARE(Form6->TorPort1->text(), QStringLiteral("9050"));
    QCOMPARE(Form6->TorPort1->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(Form6->Change1->geometry(), QRect(26, 48, 64, 24));
    QCOMPARE(Form6->Cancel1->geometry(), QRect(93, 48, 64, 24));
    QVERIFY(Form6->isHidden());
    QCOMPARE(control<TIniPropStorage>(Form6, "IniPropStorage1")->IniSection(),
             QStringLiteral("TApplication.Form6"));

    // A click on the main window's port box opens it without blocking the main window.
    control<QCheckBox>(Form1, "UseTOR1")->click();
    QTest::mouseClick(control<QLineEdit>(Form1, "TorPort1"), Qt::LeftButton);
    QTRY_VERIFY(Form6->isVisible());
    QVERIFY(!Form6->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    const QRect main = Form1->frameGeometry();
    // The window's frame is reckoned to be as wide as the main window's. With a main window of
    // 800, or 808 with its frame, this gives 183 + 8 = 191, and the left edge lies 404 - 95 + 23 =
    // 332 to the right of the main frame's.
    const int ownWidth = Form6->width() + main.width() - Form1->width();
    QCOMPARE(Form6->frameGeometry().topLeft(),
             QPoint(main.left() + main.width() / 2 - ownWidth / 2 + 23, main.top() + 39));
    QCOMPARE(m_answerer->seen, QStringList());
}

// Placed over the main window at its first showing; afterwards where the user left it.
void TestRelays::torPortWindowKeepsItsPlace() {
    startWindow();
    Form1->move(120, 80);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Has to come before any use of Form6->, which makes the window.
    QVERIFY(!Form6.created()); // nobody saw it yet: not made at start

    QTest::mouseClick(control<QLineEdit>(Form1, "TorPort1"), Qt::LeftButton);
    QTRY_VERIFY(Form6->isVisible());
    const QRect main = Form1->frameGeometry();
    const int ownWidth = Form6->width() + (main.width() - Form1->width());
    QCOMPARE(Form6->frameGeometry().topLeft(),
             QPoint(main.left() + main.width() / 2 - ownWidth / 2 + 23, main.top() + 39));

    Form6->move(Form6->pos() + QPoint(150, 90));
    // Read back after the move, so the later comparison is with the place the window really got.
    const QPoint left = Form6->pos();
    Form6->Cancel1->click();
    QTRY_VERIFY(!Form6->isVisible());
    // If the window were placed anew at each opening, it would now follow the main window and miss
    // the remembered position.
    Form1->move(300, 200); // the main window moving on does not take it along either
    QTest::mouseClick(control<QLineEdit>(Form1, "TorPort1"), Qt::LeftButton);
    QTRY_VERIFY(Form6->isVisible());
    QCOMPARE(Form6->pos(), left);
    Form6->Cancel1->click();
}

void TestRelays::torPortChangeRefusesBadPorts_data() {
    QTest::addColumn<QString>("port");
    QTest::newRow("empty") << "";
    QTest::newRow("zero") << "0";
    // The first number beyond the range; 65535 would still be accepted.
    QTest::newRow("above 65535") << "65536";
    QTest::newRow("five nines") << "99999";
}

void TestRelays::torPortChangeRefusesBadPorts() {
    QFETCH(QString, port);
    startWindow();
    // List and banner are set by hand, so a relay is shown without any key written or tunnel
    // started. A refused port must leave both as they are.
    control<QComboBox>(Form1, "RelayCB1")->setEditText("mail.example.com:25");
    control<BannerPanel>(Form1, "RelayPanel1")->setText("mail.example.com:25");
    QTest::mouseClick(control<QLineEdit>(Form1, "TorPort1"), Qt::LeftButton);
    Form6->TorPort1->setText(port);
    m_answerer->queue(1);
    Form6->Change1->click();
    QCOMPARE(m_answerer->seen, QStringList{"box:The Tor port must be a number from 1 to 65535."});
    QVERIFY(Form6->isVisible());
    QCOMPARE(control<QLineEdit>(Form1, "TorPort1")->text(), QString::number(m_socks->port()));
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(),
             QStringLiteral("mail.example.com:25"));
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->currentText(),
             QStringLiteral("mail.example.com:25"));
    // Nothing is stored for a refused port, not even the window's own section.
    QVERIFY(!m_folder->exists("tst_relays.ini"));
}

// "Change" applies the port and asks for a relay again; the window's own section keeps its
// port apart from the main window's key of the same name. "Cancel" discards the edit.
void TestRelays::torPortChangeAndCancel() {
    startWindow();
    control<QComboBox>(Form1, "RelayCB1")->setEditText("mail.example.com:25");
    control<BannerPanel>(Form1, "RelayPanel1")->setText("mail.example.com:25");
    control<BannerPanel>(Form1, "SelectRelay1")->hide();
    const QByteArray config = m_folder->read("pelm.cfg");
    QTest::mouseClick(control<QLineEdit>(Form1, "TorPort1"), Qt::LeftButton);
    Form6->TorPort1->setText("9150");
    Form6->Change1->click();
    QVERIFY(Form6->isHidden());
    QCOMPARE(control<QLineEdit>(Form1, "TorPort1")->text(), QStringLiteral("9150"));
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->currentText(), QString());
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(), QStringLiteral("Relays"));
    QVERIFY(!control<BannerPanel>(Form1, "SelectRelay1")->isHidden());
    QCOMPARE(m_folder->read("pelm.cfg"), config);
    // Only Form6 has stored anything so far; the main window's port is on the screen but not yet
    // in the file.
    QCOMPARE(m_folder->read("tst_relays.ini"),
             QByteArray("[TApplication.Form6]\r\nTorPort1_Text=9150\r\n"));

    QTest::mouseClick(control<QLineEdit>(Form1, "TorPort1"), Qt::LeftButton);
    QCOMPARE(Form6->TorPort1->text(), QStringLiteral("9150"));
    Form6->TorPort1->setText("1234");
    Form6->Cancel1->click();
    QVERIFY(Form6->isHidden());
    // Cancel puts the port in use back into the box at once, not only at the next opening.
    QCOMPARE(Form6->TorPort1->text(), QStringLiteral("9150"));
    QCOMPARE(control<QLineEdit>(Form1, "TorPort1")->text(), QStringLiteral("9150"));
    // The main window's port has to be stored by the time the windows are gone, or the new ones
    // below could not show 9150.
    QVERIFY(Form1->close());
    destroyWindows();

    // Not startWindow(), which would overwrite the remembered port with the test server's.
    createWindows();
    QCOMPARE(Form6->TorPort1->text(), QStringLiteral("9150"));
    QCOMPARE(control<QLineEdit>(Form1, "TorPort1")->text(), QStringLiteral("9150"));

    // The window opens on the port in use, whatever it kept in its own section.
    Form6->TorPort1->setText("1111");
    // Called directly, this stands for a close that keeps 1111 in the window's own section, while
    // the main window goes on to 9151.
    Form6->FormCloseQuery();
    control<QLineEdit>(Form1, "TorPort1")->setText("9151");
    QTest::mouseClick(control<QLineEdit>(Form1, "TorPort1"), Qt::LeftButton);
    QCOMPARE(Form6->TorPort1->text(), QStringLiteral("9151"));
    Form6->TorPort1->setText("2222");
    Form6->Cancel1->click();
    QCOMPARE(Form6->TorPort1->text(), QStringLiteral("9151"));
    QCOMPARE(control<QLineEdit>(Form1, "TorPort1")->text(), QStringLiteral("9151"));
    QCOMPARE(m_answerer->seen, QStringList());
}

QTEST_MAIN(TestRelays)
#include "tst_relays.moc"
