/*
 * Drives the real main window against a settings file in a temporary program folder and reads the
 * result back from the controls. Creating the windows restores the settings and closing the main
 * one saves them, so a test writes its file first, creates the windows, and destroys them before
 * it creates the next ones. persisted() turns the state of the window into a list of strings that
 * can be compared before and after. A local SOCKS server stands in for Tor, and an answerer
 * records each dialog so that tests can also check that none appeared.
 */
#include "app/tform1.h"
#include "app/windows.h"
#include "settings/inipropstorage.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include "core/programfolder.h"
#include "support/controls.h"
#include "support/formstate.h"
#include "support/formsteps.h"
#include "support/processes.h"
#include "support/socks4aserver.h"
#include "support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

// The main window's persisted settings through a real settings file: what a save writes,
// what a restore brings back (also from hand-edited files), a restart, and a settings file
// that cannot be written.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every test function and every data row, so each
    // starts with a fresh folder, server and list of dialogs.
    void init();
    void cleanup();

    void noSettingsFileShowsDesignValues();
    void restoredListenAddress_data();
    void restoredListenAddress();
    void everyPropertyRoundTrips();
    void handEditedValues_data();
    void handEditedValues();
    void restartBringsBackTorModeMarginRelayAndPort();
    void unwritableSettingsFileReportedOnceAndCloseGoesOn();

private:
    // Has to be the name that TIniPropStorage uses by itself; noSettingsFileShowsDesignValues()
    // compares the two.
    QString iniName() const { return QStringLiteral("tst_settings.ini"); }
    // Created in init() and released in cleanup() in a set order, because windows and tunnels
    // still use the server and the folder until they are gone.
    std::unique_ptr<Socks4aServer> m_socks;
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<ModalAnswerer> m_answerer;
};

namespace {

// Describes direct sending through a mail server. Tests compare the file with these exact bytes to
// show that nothing has written to it.
const QByteArray baseConfig = "# SMTPRelay and SMTPPort are set by the client\r\n"
                              "Outfile=false\r\nPooldir=pool\r\nSendMail=true\r\n"
                              "SMTPRelay=mail.example.org\r\nSMTPPort=25\r\n";

// Puts the whole look of a label into one string, such as "Verdana 12px italic #008000", so that
// one comparison covers it. pixelSize() is -1 for a font that was set in points.
QString fontText(const QLabel* label) {
    const QFont font = label->font();
    return QStringLiteral("%1 %2px%3%4%5 %6")
        .arg(font.family())
        .arg(font.pixelSize())
        .arg(font.bold() ? " bold" : "")
        .arg(font.italic() ? " italic" : "")
        .arg(font.underline() ? " underline" : "")
        .arg(label->palette().color(QPalette::WindowText).name());
}

// Every persisted property of the main window, read through the controls themselves.
QStringList persisted() {
    // The position in this list matters: tests pick out 5 for the margin, 13 and 14 for the relay,
    // 20 for the colour of the Tor label and others. A property inserted in the middle shifts the
    // indices after it. Visibility is read with isHidden(), because isVisible() is false for every
    // control as long as the window itself is not shown.
    const TForm1& f = *Form1;
    auto on = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    return {
        on(control<QAction>(&f, "AddInArticleMenuItem1")->isChecked()),
        on(control<QAction>(&f, "AddInArticleMenuItem2")->isChecked()),
        on(control<QAction>(&f, "AddOnDateMenuItem1")->isChecked()),
        on(control<QAction>(&f, "AddOnDateMenuItem2")->isChecked()),
        control<QLineEdit>(&f, "Build1")->text(),
        QString::number(control<QSpinBox>(&f, "FloatSpinEdit1")->value()),
        on(control<QCheckBox>(&f, "MarginOnOff1")->isChecked()),
        control<QLabel>(&f, "MarginOnOffLbl1")->text(),
        control<QLabel>(&f, "OutfileLbl1")->palette().color(QPalette::Window).name(),
        fontText(control<QLabel>(&f, "OutfileLbl1")),
        on(!control<QLabel>(&f, "OutfileLbl1")->isHidden()),
        on(!control<QCheckBox>(&f, "OutfileSendTo1")->isHidden()),
        on(control<QAction>(&f, "OutfileShowCBx1")->isChecked()),
        control<QComboBox>(&f, "RelayCB1")->currentText(),
        control<BannerPanel>(&f, "RelayPanel1")->text(),
        on(control<StyledButton>(&f, "SaveMsgs1")->isDownState()),
        on(control<QAction>(&f, "SendDummyMsgs1")->isChecked()),
        control<QLineEdit>(&f, "SocatIP1")->text(),
        control<QLineEdit>(&f, "TorPort1")->text(),
        on(control<QCheckBox>(&f, "UseTOR1")->isChecked()),
        control<QLabel>(&f, "UseTorLbl1")->palette().color(QPalette::Window).name(),
        fontText(control<QLabel>(&f, "UseTorLbl1")),
        control<QLineEdit>(&f, "SaveCaption1")->text(),
    };
}

// A line break at the end of the bytes gives one more, empty, string. Bytes that are not UTF-8
// come out as replacement characters, so tests that need exact bytes compare the file itself.
QStringList lines(const QByteArray& bytes) {
    QStringList result;
    for (const QByteArray& line : bytes.split('\n'))
        result.append(QString::fromUtf8(line).remove(u'\r'));
    return result;
}

QString configValue(const QByteArray& config, const QString& key) {
    for (const QString& line : lines(config)) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return QStringLiteral("<none>");
}

} // namespace

// No windows are created here, because creating them reads the settings file and most tests write
// their own beforehand. The warning time is cut to 20 ms for the tests, and cleanup() sets it back
// to 3000.
void TestSettings::init() {
    TForm1::warningDurationMs = 20;
    m_socks = std::make_unique<Socks4aServer>();
    QVERIFY(m_socks->listen());
    m_folder = std::make_unique<ProgramFolder>();
    m_folder->write("pelm.cfg", baseConfig);
    m_answerer = std::make_unique<ModalAnswerer>();
}

// Windows go first, since they own the controls and may have a tunnel running. The check for Form1
// covers tests that left none behind.
void TestSettings::cleanup() {
    if (Form1)
        destroyWindows();
    // Processes are picked by the port of this test's own server, so other tunnels on the machine
    // are not counted. The wait comes before the server is released, while its port can still be
    // asked for.
    QTRY_VERIFY(livingSocatsWith(QStringLiteral("socksport=%1").arg(m_socks->port())).isEmpty());
    m_answerer.reset();
    m_folder.reset();
    m_socks.reset();
    TForm1::warningDurationMs = 3000;
}

void TestSettings::noSettingsFileShowsDesignValues() {
    createWindows();
    QCOMPARE(TIniPropStorage::IniFileName(), m_folder->file(iniName()));
    // The section name that the other tests write by hand into their settings files.
    QCOMPARE(control<TIniPropStorage>(Form1, "IniPropStorage1")->IniSection(),
             QStringLiteral("TApplication.Form1"));
    QCOMPARE(control<QSpinBox>(Form1, "FloatSpinEdit1")->value(), 68);
    QVERIFY(!control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(), QStringLiteral("Relays"));
    QCOMPARE(control<QLineEdit>(Form1, "Build1")->text(), QStringLiteral("1000"));
    QVERIFY(!m_folder->exists(iniName())); // restoring writes nothing
    // Creating the window must leave the remailer's configuration alone as well, and show no
    // dialog.
    QCOMPARE(m_folder->read("pelm.cfg"), baseConfig);
    QCOMPARE(m_answerer->seen, QStringList());
}

// Every listed property, changed from its design value, is saved and comes back in the
// next window. Keys of other sections and keys of controls the window does not have stay.
// "pelm.cfg" is missing, so the Tor switch restored on fails inside: silently, and the
// settings after it are restored all the same.
void TestSettings::everyPropertyRoundTrips() {
    // The Form6 section holds a key that Form1 also has. Were it read by mistake, the port would
    // start as 9150, the value set further down, and the check for a changed value would fail. The
    // byte 0xE9 is not valid UTF-8 here, so it survives only if the old content is kept as bytes
    // and not decoded and written again.
    const QByteArray foreign = "; written by hand\r\n[TApplication.Form6]\r\nTorPort1_Text=9150\r\n"
                               "\r\n[TApplication.Form1]\r\nFromAddressEB1_Text=kept \xE9\r\n";
    m_folder->write(iniName(), foreign);
    QFile::remove(m_folder->file("pelm.cfg"));
    createWindows();
    TForm1& f = *Form1;
    // Taken after the restore, so it also shows that the foreign keys had no effect on the window.
    const QStringList design = persisted();
    control<QAction>(&f, "AddInArticleMenuItem1")->setChecked(true);
    control<QAction>(&f, "AddInArticleMenuItem2")->setChecked(true);
    control<QAction>(&f, "AddOnDateMenuItem1")->setChecked(true);
    control<QAction>(&f, "AddOnDateMenuItem2")->setChecked(true);
    control<QLineEdit>(&f, "Build1")->setText("1234");
    control<QSpinBox>(&f, "FloatSpinEdit1")->setValue(99);
    control<QCheckBox>(&f, "MarginOnOff1")->setChecked(true);
    {
        QPalette colours = control<QLabel>(&f, "OutfileLbl1")->palette();
        // Three different bytes reveal a wrong order. The file stores blue highest: 0x563412 is
        // 5649426, and pure red becomes 255.
        colours.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
        colours.setColor(QPalette::WindowText, QColor(0xFF, 0, 0));
        control<QLabel>(&f, "OutfileLbl1")->setPalette(colours);
        QFont font(QStringLiteral("Liberation Mono"));
        // A size in pixels is saved as a negative height, hence the -14 expected below.
        font.setPixelSize(14);
        font.setBold(false);
        font.setItalic(true);
        font.setUnderline(true);
        control<QLabel>(&f, "OutfileLbl1")->setFont(font);
    }
    control<QLabel>(&f, "OutfileLbl1")->show();
    control<QCheckBox>(&f, "OutfileSendTo1")->show();
    control<QAction>(&f, "OutfileShowCBx1")->setChecked(true);
    // The blank in front here and the one at the end of the next text are there to show that
    // saving trims both.
    control<QComboBox>(&f, "RelayCB1")->setEditText(" relay.example.org : 2525");
    control<BannerPanel>(&f, "RelayPanel1")->setText("relay.example.org:2525 ");
    // This button is down by design, so the change has to go the other way.
    control<StyledButton>(&f, "SaveMsgs1")->setDownState(false);
    control<QAction>(&f, "SendDummyMsgs1")->setChecked(true);
    control<QLineEdit>(&f, "SocatIP1")->setText("127.0.0.2");
    control<QLineEdit>(&f, "TorPort1")->setText("9150");
    {
        // With its signals held back, the box changes without the window reacting as it would to a
        // user's click. What is tested here is saving the state, not switching the route.
        const QSignalBlocker quiet(control<QCheckBox>(&f, "UseTOR1"));
        control<QCheckBox>(&f, "UseTOR1")->setChecked(true);
    }
    {
        // The label starts with the look of Tor mode off; saved with the look of "on".
        QPalette colours = control<QLabel>(&f, "UseTorLbl1")->palette();
        // Because the signal was blocked, the label did not follow the box and is given the
        // matching look by hand. Its font stays bold, so "[fsBold]" is what the file must hold.
        colours.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
        control<QLabel>(&f, "UseTorLbl1")->setPalette(colours);
        QFont font = control<QLabel>(&f, "UseTorLbl1")->font();
        font.setItalic(false);
        control<QLabel>(&f, "UseTorLbl1")->setFont(font);
    }
    control<QLineEdit>(&f, "SaveCaption1")->setText("Caption \u263A");
    const QStringList changed = persisted();
    // Each value must differ from the design. One that did not would come back right even if it
    // were never saved.
    for (qsizetype i = 0; i < changed.size(); ++i) {
        if (i != 20) // the "Use TOR" label keeps the window's colour
            QVERIFY2(changed[i] != design[i], qPrintable(changed[i]));
    }
    // Closing is what saves; the file is read straight afterwards.
    QVERIFY(f.close());

    const QByteArray saved = m_folder->read(iniName());
    // The old content must stand unchanged at the front, with the new keys after it.
    QVERIFY2(saved.startsWith(foreign), saved.constData());
    const QStringList written = lines(saved);
    for (const char* line :
         {"FloatSpinEdit1_Value=99", "OutfileLbl1_Color=5649426", "OutfileLbl1_FontColor=255",
          "OutfileLbl1_FontHeight=-14", "OutfileLbl1_FontName=Liberation Mono",
          "OutfileLbl1_FontStyle=[fsItalic,fsUnderline]", "RelayCB1_Text=relay.example.org : 2525",
          "RelayPanel1_Caption=relay.example.org:2525", "SaveMsgs1_Down=0", "UseTOR1_Checked=1",
          "UseTorLbl1_Color=11395047", "UseTorLbl1_FontStyle=[fsBold]",
          "SaveCaption1_Text=Caption \u263A"})
        QVERIFY2(written.contains(QString::fromUtf8(line)), line);
    // The key without a control is neither dropped nor written a second time.
    QCOMPARE(saved.count("FromAddressEB1"), 1);
    // Nor does saving invent keys for controls that this window lacks.
    QVERIFY(!saved.contains("RecipientAddressEB1") && !saved.contains("TorExecutableEB1"));
    destroyWindows();

    createWindows();
    // Starts from the values before the close and alters just the two texts that saving trims, so
    // every other property must return exactly.
    QStringList expected = changed;
    expected[13] = QStringLiteral("relay.example.org : 2525"); // trimmed when saved
    expected[14] = QStringLiteral("relay.example.org:2525");
    // Tor mode comes back as saved; only the start-up writes its keys (here there is no
    // "pelm.cfg" to write them to, and no start-up).
    QCOMPARE(persisted(), expected);
    QCOMPARE(m_answerer->seen, QStringList());
    QVERIFY(!m_folder->exists("pelm.cfg"));
}

void TestSettings::restoredListenAddress_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("used");
    QTest::addColumn<bool>("told");
    QTest::newRow("default") << QByteArray("127.0.0.1") << "127.0.0.1" << false;
    QTest::newRow("other loopback") << QByteArray("127.0.0.2") << "127.0.0.2" << false;
    QTest::newRow("IPv6 loopback") << QByteArray("[::1]") << "[::1]" << false;
    QTest::newRow("every interface") << QByteArray("0.0.0.0") << "127.0.0.1" << true;
    QTest::newRow("every IPv6 interface") << QByteArray("[::]") << "127.0.0.1" << true;
    QTest::newRow("local network") << QByteArray("192.168.1.5") << "127.0.0.1" << true;
    QTest::newRow("a name, never looked up") << QByteArray("localhost") << "127.0.0.1" << true;
    // The text begins with a loopback address, but the whole of it has to be one. Anything after
    // the comma would otherwise be passed on as part of the tunnel's address.
    QTest::newRow("with options") << QByteArray("127.0.0.1,fork") << "127.0.0.1" << true;
    QTest::newRow("empty") << QByteArray("") << "127.0.0.1" << true;
}

// The tunnel listens on loopback only, whatever the settings file says: another address is
// replaced by the default, and the user is told once, at the start.
void TestSettings::restoredListenAddress() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, used);
    QFETCH(bool, told);
    m_folder->write(iniName(), "[TApplication.Form1]\r\nSocatIP1_Text=" + stored + "\r\n");
    createWindows();
    // The replacement has already happened when the window is created, before any activation, so
    // the refused address is not in the field when the start-up runs.
    QCOMPARE(control<QLineEdit>(Form1, "SocatIP1")->text(), used);
    // The start-up is run by hand: the flag marks the activation as the first, and the handler is
    // called directly, so the window need not be shown.
    TForm1State::FirstActivation(*Form1) = true;
    TForm1Steps::FormActivate(*Form1);
    const QStringList notice{QStringLiteral("box:The tunnel address \"%1\" from the settings is "
                                            "not a loopback address; the tunnel listens on "
                                            "127.0.0.1, this computer only.")
                                 .arg(QString::fromUtf8(stored))};
    // The filter leaves out other dialogs that the start-up may cause in this bare folder.
    QCOMPARE(m_answerer->seen.filter(QStringLiteral("tunnel address")),
             told ? notice : QStringList());
    // A second start-up must add nothing. The record still holds the first notice, so a count of 1
    // means that no new one came.
    TForm1State::FirstActivation(*Form1) = true;
    TForm1Steps::FormActivate(*Form1);
    QCOMPARE(m_answerer->seen.filter(QStringLiteral("tunnel address")).size(), told ? 1 : 0);
}

// Each row is text placed below the header of the Form1 section, with the one position in
// persisted() that it should affect.
void TestSettings::handEditedValues_data() {
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<int>("index"); // into persisted()
    QTest::addColumn<QString>("expected");
    QTest::newRow("margin 80") << QByteArray("FloatSpinEdit1_Value=80") << 5 << "80";
    // Blanks around the number are ignored and the fraction is rounded, not cut off: 72.6 gives
    // 73.
    QTest::newRow("margin with a fraction")
        << QByteArray("FloatSpinEdit1_Value= 72.6 ") << 5 << "73";
    // A number out of range is not thrown away but brought to the upper end of the box, 132.
    QTest::newRow("margin beyond the box") << QByteArray("FloatSpinEdit1_Value=500") << 5 << "132";
    QTest::newRow("margin abc keeps the design value")
        << QByteArray("FloatSpinEdit1_Value=abc") << 5 << "68";
    // Differs from the margin: an unreadable number does not keep the design value, which is down,
    // but counts as 0. The next row shows that 2 counts as down.
    QTest::newRow("down abc: up") << QByteArray("SaveMsgs1_Down=abc") << 15 << "0";
    QTest::newRow("down 2: down") << QByteArray("SaveMsgs1_Down=2") << 15 << "1";
    QTest::newRow("check mark padded") << QByteArray("SendDummyMsgs1_Checked= \t1 ") << 16 << "1";
    QTest::newRow("caption padded")
        << QByteArray("RelayPanel1_Caption=  mail.example.org:25  ") << 14 << "mail.example.org:25";
    QTest::newRow("key in other case") << QByteArray("relaypanel1_CAPTION=x") << 14 << "x";
    QTest::newRow("empty text") << QByteArray("Build1_Text=") << 4 << "";
    // The byte 0xFF cannot occur in UTF-8 and is shown as the replacement character; the text
    // before it is kept.
    QTest::newRow("odd bytes") << QByteArray("SaveCaption1_Text=a\xFF") << 22 << "a\uFFFD";
    // 32768 is 0x8000, the green byte alone, so the colour reads #008000. The style list replaces
    // the old style, so bold is gone, and the unreadable height does not stop the other keys from
    // being applied.
    QTest::newRow("font keys") << QByteArray("UseTorLbl1_FontStyle=[fsItalic]\r\n"
                                             "UseTorLbl1_FontColor=32768\r\n"
                                             "UseTorLbl1_FontHeight=abc\r\nUseTorLbl1_FontSize=9")
                               << 21 << "Verdana 12px italic #008000";
    // The row opens a second section, so its key belongs to Form6 and Build1 keeps its design
    // value.
    QTest::newRow("another window's key") << QByteArray("x=1\r\n[TApplication.Form6]\r\n"
                                                        "Build1_Text=7")
                                          << 4 << "1000";
}

void TestSettings::handEditedValues() {
    QFETCH(QByteArray, section);
    QFETCH(int, index);
    QFETCH(QString, expected);
    m_folder->write(iniName(), "[TApplication.Form1]\r\n" + section + "\r\n");
    createWindows();
    QCOMPARE(persisted().at(index), expected);
}

// Two lifetimes of the main window in one program folder: Tor mode, margin, relay and Tor
// port come back; restoring Tor mode shows it, and the start-up then takes its route (its
// keys, a tunnel); the automatic second restore runs no handler.
void TestSettings::restartBringsBackTorModeMarginRelayAndPort() {
    // Using the test server's port as the Tor port sends the tunnel there, and also lets its
    // process be recognised later.
    const QString torPort = QString::number(m_socks->port());
    createWindows();
    control<QSpinBox>(Form1, "FloatSpinEdit1")->setValue(80);
    control<QCheckBox>(Form1, "MarginOnOff1")->setChecked(true);
    control<QComboBox>(Form1, "RelayCB1")->setEditText("relay.example.org:2525");
    control<BannerPanel>(Form1, "RelayPanel1")->setText("relay.example.org:2525");
    control<QLineEdit>(Form1, "TorPort1")->setText(torPort);
    // Here the signal is not blocked, unlike in everyPropertyRoundTrips(), so the window really
    // switches to Tor mode.
    control<QCheckBox>(Form1, "UseTOR1")->setChecked(true);
    QVERIFY(Form1->close());
    QVERIFY(lines(m_folder->read(iniName())).contains("UseTOR1_Checked=1"));
    destroyWindows();
    // The first window's tunnel has to be gone, or it would be counted with that of the second at
    // the end.
    QTRY_VERIFY(livingSocatsWith("socksport=" + torPort).isEmpty());
    // Puts the direct route back, so that any change found later comes from the second window.
    m_folder->write("pelm.cfg", baseConfig);

    // Set just while the windows are created and cleared at once, so that later tests do not
    // inherit it.
    TForm1::startupAtFirstActivation = true;
    createWindows();
    TForm1::startupAtFirstActivation = false;
    QCOMPARE(control<QSpinBox>(Form1, "FloatSpinEdit1")->value(), 80);
    QVERIFY(control<QCheckBox>(Form1, "MarginOnOff1")->isChecked());
    QCOMPARE(control<QLabel>(Form1, "MarginOnOffLbl1")->text(), QStringLiteral("On"));
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->currentText(),
             QStringLiteral("relay.example.org:2525"));
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(),
             QStringLiteral("relay.example.org:2525"));
    QCOMPARE(control<QLineEdit>(Form1, "TorPort1")->text(), torPort);
    QVERIFY(control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    // The port field is not hidden, so restoring has brought back the look of Tor mode and not
    // just the check mark.
    QVERIFY(!control<QLineEdit>(Form1, "TorPort1")->isHidden());
    // Up to here the file is untouched: restoring shows the mode but does not yet set the route.
    QCOMPARE(m_folder->read("pelm.cfg"), baseConfig);
    // Both files must be in place before the window is shown, since showing it sets off the
    // start-up.
    m_folder->write("System/Relays.txt", "relay.example.org:2525\r\n");
    m_folder->write("System/GroupHeaders.txt", "");
    Form1->show(); // the start-up runs at the first activation
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // The flag turns false in the course of the start-up, so waiting for it keeps the file from
    // being read before the handler has run.
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    const QByteArray config = m_folder->read("pelm.cfg");
    // The route now leads to the local tunnel: the relay is this computer, and the port is the one
    // shown in the window instead of 25.
    QCOMPARE(configValue(config, "SendMail"), QStringLiteral("false"));
    QCOMPARE(configValue(config, "SMTPRelay"), QStringLiteral("127.0.0.1"));
    QCOMPARE(configValue(config, "SMTPPort"), control<QLineEdit>(Form1, "SocatPort1")->text());
    // Exactly one tunnel, not one for each restore. The process needs a moment to appear, so the
    // comparison is retried.
    QTRY_COMPARE(livingSocatsWith("socksport=" + torPort).size(), qsizetype(1));

    // The spies are attached after the start-up, so they count only what the restore below sets
    // off. Its values equal those already shown, and no signal may reach the handlers.
    QSignalSpy tor(control<QCheckBox>(Form1, "UseTOR1"), &QCheckBox::toggled);
    QSignalSpy margin(control<QCheckBox>(Form1, "MarginOnOff1"), &QCheckBox::toggled);
    QSignalSpy spin(control<QSpinBox>(Form1, "FloatSpinEdit1"), &QSpinBox::valueChanged);
    TForm1Steps::RestoreSettings(*Form1);
    QCOMPARE(tor.size() + margin.size() + spin.size(), qsizetype(0));
    // A handler run by mistake could rewrite the configuration, so the bytes are compared as well.
    QCOMPARE(m_folder->read("pelm.cfg"), config);
    QCOMPARE(m_answerer->seen, QStringList());
}

// The settings cannot be written (here: their folder is gone). The user is told once,
// however often the closing program saves, and the window closes all the same.
void TestSettings::unwritableSettingsFileReportedOnceAndCloseGoesOn() {
    // A changed value gives the save something to write, and the last check looks for it.
    createWindows();
    control<QLineEdit>(Form1, "Build1")->setText("1001");
    // Points the program at a folder that does not exist, so the settings file cannot be created
    // there.
    core::setProgramFolder(m_folder->file("gone"));
    QVERIFY(Form1->close());
    // Together with the close these make three failed saves, for which one message is expected.
    // The comparison below is retried, so the message may also arrive a little later through the
    // event loop.
    control<TIniPropStorage>(Form1, "IniPropStorage1")
        ->SaveReportingFailure(); // as when the program ends
    control<TIniPropStorage>(Form1, "IniPropStorage1")->SaveReportingFailure();
    QTRY_COMPARE(m_answerer->seen.size(), qsizetype(1));
    QVERIFY(m_answerer->seen.first().startsWith("error:Cannot write file"));
    QVERIFY(m_answerer->seen.first().contains("tst_settings.ini"));
    // With the folder back, the next save must write the value that the failed ones could not, so
    // a failure neither loses it nor turns saving off.
    core::setProgramFolder(m_folder->path());
    control<TIniPropStorage>(Form1, "IniPropStorage1")
        ->SaveReportingFailure(); // works again: nothing more to report
    QVERIFY(lines(m_folder->read(iniName())).contains("Build1_Text=1001"));
    QCOMPARE(m_answerer->seen.size(), qsizetype(1));
}

// Real widgets need the full GUI application, unlike in the tests that only handle text.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
