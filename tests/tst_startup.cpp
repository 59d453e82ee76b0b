/*
 * Drives the client from its first activation to its close, on Form1 in this process, or on child
 * processes where a kill, a signal, an exit code or a second copy is needed. init() gives each
 * test a fresh program folder, a SOCKS server and an answerer for modal boxes. A typical test
 * shows the window, waits until FirstActivation clears, acts, and then compares the boxes seen and
 * the files left. startupAtFirstActivation is static, so it must be set before the window is shown
 * and put back afterwards. Answers are queued before the step that opens the box.
 */
#include "app/instanceguard.h"
#include "app/tform1.h"
#include "app/windows.h"
#include "core/configfile.h"
#include "core/programfolder.h"
#include "dialogs/editorwindow.h"
#include "dialogs/messagebox.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include "support/clientprocess.h"
#include "support/controls.h"
#include "support/formstate.h"
#include "support/formsteps.h"
#include "support/processes.h"
#include "support/socks4aserver.h"
#include "support/testsupport.h"
#include "support/tunnelcheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#ifdef Q_OS_UNIX
#include <csignal>
#endif
#include <memory>
#include <optional>

// Start-up and shut-down: one copy at a time, the start-up sequence at the first activation
// (once, tried again after a failure), the build stamp, Tor mode with a remembered relay,
// and what every close leaves behind.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unsentMessageAfterAKill_data();
    void unsentMessageAfterAKill();
    void plantedCopyIsNoUnsentMessage();
    void unsentMessageAtClose_data();
    void unsentMessageAtClose();

    void refusalText_data();
    void refusalText();
    void guardRefusesWhileTheLockIsHeld();
    void secondInstanceRefusedAndNothingWritten();
    void oneCopyPerProgramFolder();
    void differentNamesBothRun();
    void misconfiguredRelayLineEndsWithCodeZero();
    void signalClosesAsTheWindowManagerDoes_data();
    void signalClosesAsTheWindowManagerDoes();
    void closeWithUnreadableArchive();
    void displayLostSavesAsACloseDoes();
    void installedCopy_data();
    void installedCopy();

    void sequenceRunsOnce();
    void missingGroupFileReportedAndRetried();
    void buildStamp_data();
    void buildStamp();
    void savedCaption_data();
    void savedCaption();
    void torModeWithRememberedRelay();
    void fileFollowsTheWindowAtStart_data();
    void fileFollowsTheWindowAtStart();

    void closeEndsTunnelsAndSaves_data();
    void closeEndsTunnelsAndSaves();
    void developerMarkerKeepsSocatRecord();
    void scrubQuestion_data();
    void scrubQuestion();
    void closeQuestions_data();
    void closeQuestions();
    void closeQuestionsStartNoStartUp_data();
    void closeQuestionsStartNoStartUp();

private:
    void writeDataFiles(const ProgramFolder& folder) const;
    void startWindow();
    void leaveAndComeBack();
    // Picks out this test's tunnels among the running socat processes: with the server on port
    // 40123 it is ",socksport=40123". It reads m_socks, so the server must exist when this is
    // called.
    QString torMarker() const { return QStringLiteral(",socksport=%1").arg(m_socks->port()); }

    // The current directory for the whole run; the build stamp writes its marker files here, away
    // from the source tree.
    QTemporaryDir m_workingFolder;
    std::unique_ptr<Socks4aServer> m_socks;
    std::unique_ptr<ProgramFolder> m_folder;
    // Answers modal boxes from its queue and records them in "seen", where a message box begins
    // with "box:" and an error with "error:".
    std::unique_ptr<ModalAnswerer> m_answerer;
    // Made by leaveAndComeBack() when first needed, just to take the activation away from Form1.
    std::unique_ptr<QWidget> m_other;
};

namespace {

// The tests' own runtime folder, shared with nobody else; it outlives the lock this process
// keeps until it ends.
QTemporaryDir runtimeFolder;

// Fills RelayCB1 with three entries, the count sequenceRunsOnce() expects.
const QByteArray relays = "mail.example.com:25\r\n\r\nrelay.example.org:2525\r\n";
// Two groups, so HeaderGroups1 holds two entries once the start-up has read the file.
const QByteArray groups = "[Greeting]\r\nX-Note: hello\r\n\r\n[Other]\r\nX-Other: 1\r\n";
// Compared byte for byte in torModeWithRememberedRelay(), so the line ends and the order of the
// keys matter.
const QByteArray baseConfig = "Outfile=false\r\nPooldir=pool\r\nSendMail=true\r\n"
                              "SMTPRelay=mail.example.org\r\nSMTPPort=25\r\n";
// The caption before any stamp; a stamped one adds a part such as " [build 1001]".
const QString designed = QStringLiteral("PELM Remailer Client v0.4.05");

} // namespace

void TestStartup::initTestCase() {
    QVERIFY(runtimeFolder.isValid());
    // Set before a lock is taken, so the locks of these tests stay out of the user's own runtime
    // folder.
    qputenv("XDG_RUNTIME_DIR", runtimeFolder.path().toLocal8Bit());
    QDir::setCurrent(m_workingFolder.path()); // where build marker files land
}

void TestStartup::init() {
    m_socks = std::make_unique<Socks4aServer>();
    // The server must be listening before torMarker() or a Tor port field asks for its port.
    QVERIFY(m_socks->listen());
    m_folder = std::make_unique<ProgramFolder>();
    writeDataFiles(*m_folder);
    m_answerer = std::make_unique<ModalAnswerer>();
    // Tests that first prepare saved settings switch this off and on again before the start they
    // examine.
    TForm1::startupAtFirstActivation = true;
}

void TestStartup::cleanup() {
    m_other.reset();
    // Tests that work only with child processes make no windows, so there may be nothing to
    // destroy.
    if (Form1)
        destroyWindows();
    // Static, so without this the value would carry over into whatever runs next.
    TForm1::startupAtFirstActivation = false;
    // Processes take a moment to go, hence the wait. It has to come before m_socks.reset(),
    // because the marker is built from that server's port.
    QTRY_VERIFY(livingSocatsWith(torMarker()).isEmpty());
    m_answerer.reset();
    m_folder.reset();
    m_socks.reset();
}

// Takes the folder as a parameter because tests with two copies of the client fill a second one as
// well.
void TestStartup::writeDataFiles(const ProgramFolder& folder) const {
    folder.write("System/Relays.txt", relays);
    folder.write("System/GroupHeaders.txt", groups);
    folder.write("pelm.cfg", baseConfig);
}

// Returns once the window is active, which is not yet the end of the start-up; callers wait for
// FirstActivation to clear. Tests that must set controls before the start-up reads them call
// createWindows() and show() themselves.
void TestStartup::startWindow() {
    createWindows();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

// Another window takes the activation, then the main window gets it back.
void TestStartup::leaveAndComeBack() {
    if (!m_other) {
        m_other = std::make_unique<QWidget>();
        m_other->resize(100, 100);
    }
    m_other->show();
    m_other->activateWindow();
    // The main window must really have lost the activation, or activating it again would change
    // nothing and bring no activation event.
    QVERIFY(QTest::qWaitForWindowActive(m_other.get()));
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

void TestStartup::refusalText_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "pelmclient"
                           << "You can only have one instance of [PELMCLIENT] running at one time.";
    // The "é" stays as it is while the "x" after it becomes "X", so a plain toUpper() would not
    // give this text.
    QTest::newRow("only a to z upper-cased")
        << "pelm-2.\u00e9x"
        << "You can only have one instance of [PELM-2.\u00e9X] running at one time.";
}

void TestStartup::refusalText() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    QCOMPARE(instanceRefusalText(title), text);
}

void TestStartup::guardRefusesWhileTheLockIsHeld() {
    // Another title is free; this process's own title, once held, refuses a second taking.
    QCOMPARE(lockSingleInstance(QStringLiteral("another-title")), InstanceLockState::Taken);
    // This lock is kept until the process ends, so the title can be taken just once in a run. The
    // other tests of the lock use child processes.
    QCOMPARE(lockSingleInstance(applicationTitle()), InstanceLockState::Taken);
    QCOMPARE(lockSingleInstance(applicationTitle()), InstanceLockState::HeldByAnother);
    // Starts at -1 so that the 0 below must have been set by the guard.
    int exitCode = -1;
    QVERIFY(!guardSingleInstance(&exitCode));
    QCOMPARE(exitCode, 0);
    // The title is this test program's own name, "tst_startup", with a to z upper-cased.
    QCOMPARE(m_answerer->seen,
             QStringList{"error:You can only have one instance of [TST_STARTUP] running at one "
                         "time."});
}

void TestStartup::secondInstanceRefusedAndNothingWritten() {
    QTemporaryDir bin;
    QTemporaryDir runtime;
    ProgramFolder second; // the first folder stays the fixture's
    writeDataFiles(second);
    Client first(bin.path(), QStringLiteral("pelmclient"), runtime.path());
    first.start(m_folder->path());
    // Waiting for "started" makes sure that the first copy holds its lock before the second one
    // tries.
    QVERIFY2(first.waitFor(QStringLiteral("started")), qPrintable(first.output()));

    // Taken after the start, because starting writes files of its own; from here on a difference
    // would come from the refused copy.
    const auto firstBefore = snapshot(m_folder->path());
    const auto secondBefore = snapshot(second.path());
    // Same name and runtime folder but another program folder, so the refusal comes from the name
    // and not from the folder.
    Client refused(bin.path(), QStringLiteral("pelmclient"), runtime.path());
    refused.start(second.path());
    QVERIFY(refused.process.waitForFinished(30000));
    QCOMPARE(refused.output(), QStringLiteral("refused:You can only have one instance of "
                                              "[PELMCLIENT] running at one time.\n"));
    // A refusal counts as a normal end, so the code is 0.
    QCOMPARE(refused.process.exitCode(), 0);
    QCOMPARE(snapshot(second.path()), secondBefore);
    QCOMPARE(snapshot(m_folder->path()), firstBefore);
    QCOMPARE(first.process.state(), QProcess::Running);

    // Once the first has ended (even killed), the next start runs.
    first.process.kill();
    QVERIFY(first.process.waitForFinished(10000));
    // Uses the folder the refused copy had to leave alone, which shows that it is still fit for a
    // start.
    Client next(bin.path(), QStringLiteral("pelmclient"), runtime.path());
    next.start(second.path());
    QVERIFY2(next.waitFor(QStringLiteral("started")), qPrintable(next.output()));
}

// A desktop session and a terminal have different runtime folders, and a copy may run under
// another name: on one program folder only the first runs; the second writes nothing there.
// Once the first has ended, killed or not, its folder lock is stale and the next start runs.
void TestStartup::oneCopyPerProgramFolder() {
    QTemporaryDir bin;
    QTemporaryDir desktop;
    // With separate runtime folders the lock by name cannot see the other copy, so only the lock
    // in the program folder can refuse it.
    QTemporaryDir terminal;
    Client first(bin.path(), QStringLiteral("pelmclient"), desktop.path());
    first.start(m_folder->path());
    QVERIFY2(first.waitFor(QStringLiteral("started")), qPrintable(first.output()));
#ifndef Q_OS_WIN
    QVERIFY(m_folder->exists("pelmclient.lock")); // on Windows a named mutex, no file
#endif
    // Taken while the first copy runs, so it includes the lock file, which a refused copy must not
    // remove or rewrite.
    const auto before = snapshot(m_folder->path());

    // The second name shows that the lock on the folder does not depend on what the program is
    // called.
    for (const QString& name : {QStringLiteral("pelmclient"), QStringLiteral("othername")}) {
        Client second(bin.path(), name, terminal.path());
        second.start(m_folder->path());
        QVERIFY(second.process.waitForFinished(30000));
        // Only the beginning is compared, since the name in the brackets differs between the two
        // rounds.
        QVERIFY2(second.output().startsWith(QStringLiteral("refused:You can only have one "
                                                           "instance of [")),
                 qPrintable(second.output()));
        QCOMPARE(second.process.exitCode(), 0);
        QCOMPARE(snapshot(m_folder->path()), before);
    }
    QCOMPARE(first.process.state(), QProcess::Running);

    first.process.kill();
    QVERIFY(first.process.waitForFinished(10000));
    Client next(bin.path(), QStringLiteral("pelmclient"), terminal.path());
    next.start(m_folder->path());
    QVERIFY2(next.waitFor(QStringLiteral("started")), qPrintable(next.output()));
}

void TestStartup::differentNamesBothRun() {
    QTemporaryDir bin;
    QTemporaryDir runtime;
    // Each name needs its own folder, as two copies on one folder are refused whatever they are
    // called. The runtime folder is shared on purpose.
    ProgramFolder second;
    writeDataFiles(second);
    Client one(bin.path(), QStringLiteral("clientone"), runtime.path());
    Client two(bin.path(), QStringLiteral("clienttwo"), runtime.path());
    one.start(m_folder->path());
    two.start(second.path());
    QVERIFY2(one.waitFor(QStringLiteral("started")), qPrintable(one.output()));
    QVERIFY2(two.waitFor(QStringLiteral("started")), qPrintable(two.output()));
    QVERIFY(!one.said(QStringLiteral("refused")));
    QVERIFY(!two.said(QStringLiteral("refused")));
}

void TestStartup::misconfiguredRelayLineEndsWithCodeZero() {
    QTemporaryDir bin;
    QTemporaryDir runtime;
    // The first line is valid and the last has no port: one bad line is enough to end the program.
    m_folder->write("System/Relays.txt", "mail.example.com:25\r\nno port here\r\n");
    Client client(bin.path(), QStringLiteral("pelmclient"), runtime.path());
    client.setEnvironment(QStringLiteral("PELM_TEST_CLOSE"), QStringLiteral("1"));
    client.start(m_folder->path());
    QVERIFY(client.process.waitForFinished(30000));
    QCOMPARE(client.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.process.exitCode(), 0);
    // The whole output is compared, so the client must not have said "started" before the box.
    QCOMPARE(client.output(),
             QStringLiteral("box:Misconfigured line in Relays.txt file!  Fix and restart.\n"));
    // Ended without the shut-down steps: no settings saved.
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("pelmclient.ini"))));
}

void TestStartup::signalClosesAsTheWindowManagerDoes_data() {
    QTest::addColumn<int>("signal");
#ifdef Q_OS_UNIX
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
#else
    QTest::newRow("no signals") << 0;
#endif
}

// The settings are saved and the record of the last tunnel emptied, as when the window manager
// closes the window; the outgoing copy of a failed send is kept for the next start's question,
// since nobody can be asked now.
void TestStartup::signalClosesAsTheWindowManagerDoes() {
    QFETCH(int, signal);
#ifdef Q_OS_WIN
    Q_UNUSED(signal);
    QSKIP("Windows has no signals: its console events and the session's end cannot be sent to "
          "a program without a console from a test");
#endif
    QTemporaryDir bin;
    QTemporaryDir runtime;
    // Given some content, so that finding it empty later shows that the close did it.
    m_folder->write("socat.txt", "socat TCP-LISTEN:1234\r\n");
    Client client(bin.path(), QStringLiteral("pelmclient"), runtime.path());
    client.start(m_folder->path());
    // The left-over message is written only after this point. Had it been there at the start, the
    // client would have asked about it, as in unsentMessageAfterAKill().
    QVERIFY(client.waitFor(QStringLiteral("started")));
    // As a send that failed leaves it.
    m_folder->write("sendmessage.txt", "To: a@example.com\r\nSubject: left over\r\n");
    // No settings file yet, so the one read below was written by the close.
    QVERIFY(!m_folder->exists("pelmclient.ini"));
#ifdef Q_OS_UNIX
    ::kill(pid_t(client.process.processId()), signal);
#endif
    QVERIFY(client.process.waitForFinished(30000));
    // A process that dies of the signal itself would be reported as CrashExit; NormalExit means
    // that the client caught it and ended by its own steps.
    QCOMPARE(client.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.process.exitCode(), 0);
    QVERIFY(m_folder->read("pelmclient.ini").contains("[TApplication.Form1]"));
    // The Tor port window, never opened (and so never made), saves its port all the same.
    QVERIFY(
        m_folder->read("pelmclient.ini").contains("[TApplication.Form6]\r\nTorPort1_Text=9050"));
    // The record is emptied while the unsent message stays: the first is only a note of a tunnel
    // that has ended, the second may be the last copy of the user's text.
    QCOMPARE(m_folder->read("socat.txt"), QByteArray());
    QCOMPARE(m_folder->read("sendmessage.txt"),
             QByteArray("To: a@example.com\r\nSubject: left over\r\n"));
}

// The toolkit ends the process when the X server goes away (it calls exit()); the exit hook
// then saves what can be saved, showing nothing.
void TestStartup::displayLostSavesAsACloseDoes() {
    // Runs in this process and calls the shut-down step directly, since losing the real display
    // would end the test program too.
    startWindow();
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    // A value to look for in the settings file afterwards.
    control<QSpinBox>(Form1, "FloatSpinEdit1")->setValue(77);
    m_folder->write("sendmessage.txt", "To: a@example.com\r\nSubject: left over\r\n");
    m_folder->write("socat.txt", "socat TCP-LISTEN:1234\r\n");
    Form1->ShutDownQuietly();
    // The settings file is named after the program: "tst_startup.ini" here, "pelmclient.ini" for
    // the child processes.
    QVERIFY(m_folder->read(QStringLiteral("tst_startup.ini")).contains("FloatSpinEdit1_Value=77"));
    QVERIFY(m_folder->read(QStringLiteral("tst_startup.ini")).contains("[TApplication.Form6]"));
    QCOMPARE(m_folder->read("socat.txt"), QByteArray());
    // Nobody could be asked about the unsent message: the next start asks.
    QCOMPARE(m_folder->read("sendmessage.txt"),
             QByteArray("To: a@example.com\r\nSubject: left over\r\n"));
    // An empty list means that no box opened, although an unsent message was there.
    QCOMPARE(m_answerer->seen, QStringList());
}

// An archive that cannot be read is reported once, and "Close" closes all the same, without
// the scrub question.
void TestStartup::closeWithUnreadableArchive() {
    // A folder under the archive's name exists but cannot be opened as a file, whatever rights the
    // test runs with.
    m_folder->makeFolder("System/SentMessages.txt");
    startWindow();
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    control<StyledButton>(Form1, "Close1")->click();
    QTRY_VERIFY(!Form1->isVisible());
    // The single entry is the read error; a scrub question would have made it two.
    QCOMPARE(m_answerer->seen.size(), qsizetype(1));
    QVERIFY2(m_answerer->seen.first().startsWith(QStringLiteral("error:Cannot open file")),
             qPrintable(m_answerer->seen.first()));
    // Settings are written all the same: the unreadable archive does not cut the close short.
    QVERIFY(m_folder->read(QStringLiteral("tst_startup.ini")).contains("[TApplication.Form1]"));
}

void TestStartup::installedCopy_data() {
    QTest::addColumn<QStringList>("present"); // of pelm and pelm.cfg, in the user folder
    QTest::addColumn<QString>("advice");      // the message box's first line; "" for none
    QTest::newRow("nothing set up")
        << QStringList{}
        << "The program folder ~/.local/share/pelmclient lacks \"pelm\" and \"pelm.cfg\".";
    // The advice names just what is lacking, so "pelm" drops out of the text once it is there.
    QTest::newRow("configuration missing")
        << QStringList{"pelm"}
        << "The program folder ~/.local/share/pelmclient lacks \"pelm.cfg\".";
    // With both files present the advice is empty, and the test then requires that no box appears.
    QTest::newRow("remailer set up") << QStringList{"pelm", "pelm.cfg"} << "";
}

// An installed copy (share/pelmclient beside bin) started without options works in the user's
// own folder, made private, never beside the executable; a new user is told what to set up.
void TestStartup::installedCopy() {
    QFETCH(QStringList, present);
    QFETCH(QString, advice);
#ifdef Q_OS_WIN
    QSKIP("the user folder of an installed copy is the user's own local application data on "
          "Windows, which a test cannot move to a temporary folder (and the zip is unpacked "
          "into the remailer's folder, not installed)");
#endif
    // Holds bin, share and home side by side, the layout of an installed copy, so nothing outside
    // this folder is needed or changed.
    QTemporaryDir prefix;
    QTemporaryDir runtime;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QString home = prefix.filePath(QStringLiteral("home"));
    const QString user = home + QStringLiteral("/.local/share/pelmclient");
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(home));
    // Makes the parent folders as well and returns false unless the file was opened and took the
    // full number of bytes.
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(put(prefix.filePath(QStringLiteral("share/pelmclient/System/Relays.txt")), relays));
    QVERIFY(
        put(prefix.filePath(QStringLiteral("share/pelmclient/System/GroupHeaders.txt")), groups));
    const QString examples = prefix.filePath(QStringLiteral("share/doc/pelmclient/examples"));
    QVERIFY(put(examples + QStringLiteral("/pelm.cfg"), baseConfig));
    // Equals mode 0700, which a user folder made by the program must have.
    const auto privateMode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Equals mode 0705, different from the private mode on purpose: if the program tightened a
    // folder the user made, the comparison at the end would show it.
    const auto openMode = privateMode | QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (!present.isEmpty()) {
        // A folder the user made keeps its mode.
        QVERIFY(QDir().mkpath(user));
        QVERIFY(QFile::setPermissions(user, openMode));
    }
    if (present.contains(QStringLiteral("pelm"))) {
        QVERIFY(QFile::copy(QStringLiteral(PELM_FAKE_REMAILER), user + QStringLiteral("/pelm")));
        QFile::setPermissions(user + QStringLiteral("/pelm"),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    if (present.contains(QStringLiteral("pelm.cfg")))
        QVERIFY(put(user + QStringLiteral("/pelm.cfg"), baseConfig));

    Client client(bin, QStringLiteral("pelmclient"), runtime.path());
    // Moves the user folder into the temporary prefix, so the real one of whoever runs the tests
    // is not touched.
    client.setEnvironment(QStringLiteral("HOME"), home);
    // Emptied because a value from the surrounding session would take precedence over HOME and
    // lead the data elsewhere.
    client.setEnvironment(QStringLiteral("XDG_DATA_HOME"), QString());
    client.setEnvironment(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    client.setEnvironment(QStringLiteral("PELM_TEST_CLOSE"), QStringLiteral("1"));
    // The empty list means no options, so the program has to work out its folder from where it is
    // installed. The other child processes are given theirs.
    client.start(home, {});
    QVERIFY(client.process.waitForFinished(30000));
    const QString output = client.output();
    QCOMPARE(client.process.exitCode(), 0);
    QVERIFY2(output.contains(QLatin1String("started\n")), qPrintable(output));
    // Docks match the window to the menu entry, and the window carries the icon.
    QVERIFY2(
        output.contains(QLatin1String("identity:org.pelm.pelmclient;16,24,32,48,64,128,256\n")),
        qPrintable(output));

    const QStringList lines = output.split(u'\n');
    // Finds only the first line of the box. The advice runs over several lines, so the example
    // path is looked for in the whole output instead.
    const auto box = std::find_if(lines.begin(), lines.end(),
                                  [](const QString& line) { return line.startsWith(u"box:"); });
    if (advice.isEmpty()) {
        QVERIFY2(box == lines.end(), qPrintable(output));
    } else {
        QVERIFY2(box != lines.end(), qPrintable(output));
        QCOMPARE(*box, QStringLiteral("box:") + advice);
        // The example offered must be the one installed under share/doc, with its full path.
        QVERIFY2(output.contains(QStringLiteral("\nExample: %1/pelm.cfg\n").arg(examples)),
                 qPrintable(output));
    }
    // Qt reports the rights of the current user (0x0700) beside those of the owner; they are
    // masked out because the two expected modes name only owner and others.
    QCOMPARE(QFileInfo(user).permissions() & ~QFileDevice::Permissions(0x0700),
             present.isEmpty() ? privateMode : openMode);
    // The default data files went to the user folder, the settings too; bin holds the
    // program alone.
    QVERIFY(QFileInfo::exists(user + QStringLiteral("/System/Relays.txt")));
    QVERIFY(QFileInfo::exists(user + QStringLiteral("/pelmclient.ini")));
    // Hidden files are listed too, so a lock or settings file left beside the program would be
    // noticed.
    QCOMPARE(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("pelmclient")});
}

void TestStartup::sequenceRunsOnce() {
    // With this file present the start-up stamps a build number, which makes the runs countable:
    // one gives 1001, a second would give 1002.
    m_folder->write("VersionUpdateDummy", "");
    startWindow();
    // The flag clears only when the whole sequence has succeeded, so this wait stands for
    // "start-up done" throughout these tests.
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    QCOMPARE(control<QLineEdit>(Form1, "Build1")->text(), QStringLiteral("1001"));
    QCOMPARE(control<QComboBox>(Form1, "HeaderGroups1")->count(), 2);
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->count(), 3);
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(), QStringLiteral("Relays"));
    QVERIFY(!control<BannerPanel>(Form1, "SelectRelay1")->isHidden());
    // Three more activations; if the sequence ran on each of them, the build number would climb
    // past 1001.
    for (int i = 0; i < 3; ++i)
        leaveAndComeBack();
    QCoreApplication::processEvents(); // a run the last activation started has run by now
    QCOMPARE(control<QLineEdit>(Form1, "Build1")->text(), QStringLiteral("1001"));
    QCOMPARE(Form1->windowTitle(), designed + QStringLiteral(" [build 1001]"));
    QCOMPARE(m_answerer->seen, QStringList());
    // Typing can start at once in the message area. The focus may arrive a little later, hence the
    // wait; the cast gives both sides the same type for the comparison.
    QTRY_COMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(control<QPlainTextEdit>(Form1, "Memo1")));
}

void TestStartup::missingGroupFileReportedAndRetried() {
    // Removed before the window is made, so the sequence fails at its first activation.
    QVERIFY(QFile::remove(m_folder->file(QStringLiteral("System/GroupHeaders.txt"))));
    startWindow();
    QTRY_COMPARE(m_answerer->seen.size(), 1);
    QVERIFY(m_answerer->seen.first().startsWith(QStringLiteral("error:")));
    QVERIFY(m_answerer->seen.first().contains(QStringLiteral("GroupHeaders.txt")));
    // The flag stays set after a failure, and that is what lets a later activation try again.
    QVERIFY(TForm1State::FirstActivation(*Form1));
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->count(), 0); // the rest was skipped
    // The window getting its activation back from the error dialog does not loop.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // Gives a second run, if one had been started, the chance to report before the count is
    // compared.
    QCoreApplication::processEvents();
    QCOMPARE(m_answerer->seen.size(), 1);
    QVERIFY(TForm1State::FirstActivation(*Form1));

    m_folder->write("System/GroupHeaders.txt", groups);
    // A real change of window, unlike the return from the error dialog above, starts the retry.
    leaveAndComeBack();
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    QCOMPARE(control<QComboBox>(Form1, "HeaderGroups1")->count(), 2);
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->count(), 3);
    // Still the one report from the first try: the retry succeeded in silence.
    QCOMPARE(m_answerer->seen.size(), 1);
}

void TestStartup::buildStamp_data() {
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("build");
    QTest::newRow("1000 becomes 1001") << "1000"
                                       << "1001";
    // "6" gives "[build 0007]" in the caption, while the Build1 field then holds a plain "7".
    QTest::newRow("padded to four digits") << "6"
                                           << "0007";
    QTest::newRow("five digits as they are") << "12344"
                                             << "12345";
}

void TestStartup::buildStamp() {
    QFETCH(QString, saved);
    QFETCH(QString, build);
    // Turns the stamping on; without this file the start-up leaves the build number alone, as in
    // savedCaption().
    m_folder->write("VersionUpdateDummy", "");
    createWindows();
    // The number must be in place before show(), since the start-up adds 1 to what it finds here.
    // That is why startWindow() is not used.
    control<QLineEdit>(Form1, "Build1")->setText(saved);
    Form1->show(); // the start-up at the first activation stamps the build
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    const QString caption = designed + QStringLiteral(" [build ") + build + u']';
    QCOMPARE(Form1->windowTitle(), caption);
    // The field keeps the bare number: the zeros in front belong to the caption only.
    QCOMPARE(control<QLineEdit>(Form1, "Build1")->text(), QString::number(build.toInt()));
    QCOMPARE(control<QLineEdit>(Form1, "SaveCaption1")->text(), caption);
    // The stamp leaves a file named after the caption with underscores for spaces, such as
    // "PELM_Remailer_Client_v0.4.05_[build_0007]", holding that same name and a line end.
    QString marker = caption;
    marker.replace(u' ', u'_');
    QFile file(QDir::current().filePath(marker));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), (marker + QStringLiteral("\r\n")).toUtf8());
    // Taken away so that the next row does not find a marker of this one.
    file.remove();

    // The next start stamps the designed caption again: stamps do not pile up.
    QVERIFY(Form1->close());
    destroyWindows();
    createWindows();
    Form1->show(); // the start-up at the first activation stamps the build
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    // From "6" the first start gives 0007 and this one 0008. The number is padded to a width of 4,
    // and a stamp added to the saved caption would show two "[build" parts.
    QCOMPARE(Form1->windowTitle(),
             designed + QStringLiteral(" [build %1]").arg(build.toInt() + 1, 4, 10, QChar(u'0')));
    // The second start wrote a marker as well. The title is a copy, so changing it here leaves the
    // window's caption alone.
    QFile::remove(QDir::current().filePath(Form1->windowTitle().replace(u' ', u'_')));
}

void TestStartup::savedCaption_data() {
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("title");
    QTest::newRow("saved caption with its spaces") << "PELM Remailer Client v0.4.05 [build 1001]"
                                                   << "PELM Remailer Client v0.4.05 [build 1001]";
    QTest::newRow("nothing saved: the designed caption") << "" << designed;
}

// No VersionUpdateDummy is written, so nothing is stamped and the caption comes from SaveCaption1,
// or stays the designed one when that field is empty.
void TestStartup::savedCaption() {
    QFETCH(QString, saved);
    QFETCH(QString, title);
    createWindows();
    control<QLineEdit>(Form1, "SaveCaption1")->setText(saved);
    control<QLineEdit>(Form1, "Build1")
        ->setText(QStringLiteral("not a number")); // not read without the marker
    Form1->show(); // the start-up at the first activation stamps the build
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    QCOMPARE(Form1->windowTitle(), title);
}

void TestStartup::torModeWithRememberedRelay() {
    // A previous run chose a relay and switched Tor mode on.
    TForm1::startupAtFirstActivation = false;
    createWindows();
    // The port and the relay are filled in before the click on UseTOR1, since switching Tor on
    // takes its route from them.
    control<QLineEdit>(Form1, "TorPort1")->setText(QString::number(m_socks->port()));
    control<QComboBox>(Form1, "RelayCB1")->setEditText(QStringLiteral("relay.example.org:2525"));
    control<BannerPanel>(Form1, "RelayPanel1")->setText(QStringLiteral("relay.example.org:2525"));
    control<QCheckBox>(Form1, "UseTOR1")->click();
    QVERIFY(Form1->close());
    destroyWindows();
    // The tunnel of this first run must be gone, or the count of one further down could not tell
    // which run it belongs to.
    QTRY_VERIFY(livingSocatsWith(torMarker()).isEmpty());
    // Put back to the plain state, so changes found later come from the second start and not from
    // the click above.
    m_folder->write("pelm.cfg", baseConfig);

    TForm1::startupAtFirstActivation = true;
    createWindows(); // restoring only shows Tor mode: the start-up takes the route
    QVERIFY(control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    QCOMPARE(m_folder->read("pelm.cfg"), baseConfig);
    QVERIFY(livingSocatsWith(torMarker()).isEmpty());
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    QCOMPARE(m_answerer->seen, QStringList());
    QVERIFY(control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    QVERIFY(control<BannerPanel>(Form1, "WarningPanelL1")->isHidden()); // no "Tor switched off!"
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(),
             QStringLiteral("relay.example.org:2525"));

    // One tunnel, where the file points.
    const QString port = control<QLineEdit>(Form1, "SocatPort1")->text();
    // Waits for the tunnel to appear under the SOCKS port; the next check finds one under the
    // shown local port, so the two must be the same process.
    QTRY_COMPARE(livingSocatsWith(torMarker()).size(), 1);
    QCOMPARE(livingSocatsWith(QStringLiteral(":%1,").arg(port)).size(), 1);
    QVERIFY(tunnelServesShownRoute(Form1));
    const QByteArray config = m_folder->read("pelm.cfg");
    QVERIFY2(config.contains(("SMTPPort=" + port + "\r\n").toUtf8()), config.constData());
    QVERIFY(config.contains(
        ("SMTPRelay=" + control<QLineEdit>(Form1, "SocatIP1")->text() + "\r\n").toUtf8()));
    // The base file says true, so this line shows that the start-up rewrote the key for Tor mode.
    QVERIFY(config.contains("SendMail=false\r\n"));
    // Stays as it was in the base file through the change of route.
    QVERIFY(config.contains("Pooldir=pool\r\n"));
    // 2525 is the relay's own port; finding it here would mean that mail goes straight to the
    // relay and past the tunnel.
    QVERIFY(!config.contains("SMTPPort=2525"));
}

void TestStartup::fileFollowsTheWindowAtStart_data() {
    QTest::addColumn<bool>("tor");
    QTest::addColumn<QString>("relay"); // remembered; empty: none
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("keys"); // "<tunnel>": the tunnel's port
    QTest::addColumn<bool>("torAfter");
    QTest::addColumn<QString>("message");
    const QString relay = QStringLiteral("relay.example.org:2525");
    // The values follow the order Outfile, Pooldir, SendMail, SMTPRelay, SMTPPort, as they are
    // collected at the end of the test.
    const QStringList direct{"false", "pool", "true", "relay.example.org", "2525"};
    QTest::newRow("outfile left in the file, a relay remembered")
        << false << relay << "" << direct << false << "";
    // With no relay remembered, the host and port already in the file stay, while the outfile keys
    // are still put right.
    QTest::newRow("outfile left in the file, no relay: the file's relay kept")
        << false << ""
        << "" << QStringList{"false", "pool", "true", "hand.example.org", "26"} << false << "";
    QTest::newRow("Tor restored") << true << relay << ""
                                  << QStringList{"false", "pool", "false", "127.0.0.1", "<tunnel>"}
                                  << true << "";
    // SendMail goes to false although there is no tunnel yet: Tor mode must not leave direct
    // sending switched on.
    QTest::newRow("Tor restored, no relay: no tunnel")
        << true << ""
        << "" << QStringList{"false", "pool", "false", "hand.example.org", "26"} << true << "";
    // Without socat no tunnel can be made, so the window leaves Tor mode and the file gets the
    // direct route, with a box that says why.
    QTest::newRow("Tor restored without socat: Tor off, direct")
        << true << relay << "no socat" << direct << false
        << "box:Tor mode needs the program socat, and none was found.  Install socat first.";
    // Here the tunnel is still made and Tor mode stays on; the user only learns that nothing
    // answers on the port.
    QTest::newRow("Tor restored, Tor not running: on, and told")
        << true << relay << "no Tor"
        << QStringList{"false", "pool", "false", "127.0.0.1", "<tunnel>"} << true
        << "box:Tor is not listening on port <port>.  Start Tor, or change the port (Tor "
           "Browser uses 9150).";
}

// Before anything can be sent, "pelm.cfg" holds the keys of what the restored window shows;
// outfile mode, which never comes back at start, is gone from the file too.
void TestStartup::fileFollowsTheWindowAtStart() {
    QFETCH(bool, tor);
    QFETCH(QString, relay);
    QFETCH(QString, condition);
    QFETCH(QStringList, keys);
    QFETCH(bool, torAfter);
    QFETCH(QString, message);
    QTcpServer closed;
    // Listening without naming a port lets the system choose a free one, which is then closed
    // again to have a port where nothing listens.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    // Read before close(), since a closed server no longer reports its port.
    const QString torPort = condition == QLatin1String("no Tor")
                                ? QString::number(closed.serverPort())
                                : QString::number(m_socks->port());
    closed.close();
    // The first window only leaves settings behind, so its start-up is switched off.
    TForm1::startupAtFirstActivation = false;
    createWindows();
    control<QLineEdit>(Form1, "TorPort1")->setText(torPort);
    control<QComboBox>(Form1, "RelayCB1")->setEditText(relay);
    control<BannerPanel>(Form1, "RelayPanel1")
        ->setText(relay.isEmpty() ? QStringLiteral("Relays") : relay);
    // Set without the reaction a click would bring, so the choice is saved but no tunnel starts
    // here.
    TForm1::setCheckedQuietly(control<QCheckBox>(Form1, "UseTOR1"), tor);
    QVERIFY(Form1->close());
    destroyWindows();
    // Written after the close so that it stands when the next start reads it. It disagrees with
    // the window in Outfile and Pooldir, which each row expects to be corrected to "false" and
    // "pool".
    m_folder->write("pelm.cfg", "Outfile=true\r\nPooldir=pooltor\r\nSendMail=true\r\n"
                                "SMTPRelay=hand.example.org\r\nSMTPPort=26\r\n");

    QTemporaryDir emptyPath;
    std::optional<PathOverride> path;
    // An empty folder as the search path hides socat; held in an optional so that it can be lifted
    // before the test ends.
    if (condition == QLatin1String("no socat"))
        path.emplace(emptyPath.path());
    TForm1::startupAtFirstActivation = true;
    // Queued before the start because the box opens during the start-up, inside startWindow() or
    // the wait after it.
    if (!message.isEmpty())
        m_answerer->queue(1);
    startWindow();
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    // Lifted once the start-up has made its search, so the checks below run with the normal path
    // again.
    path.reset();
    QCOMPARE(m_answerer->seen, message.isEmpty()
                                   ? QStringList()
                                   : QStringList{QString(message).replace("<port>", torPort)});
    QCOMPARE(control<QCheckBox>(Form1, "UseTOR1")->isChecked(), torAfter);
    QVERIFY(!control<QCheckBox>(Form1, "OutfileSendTo1")->isChecked());
    // The port field shows only in Tor mode, so it must vanish when the start-up switched Tor off.
    QCOMPARE(control<QLineEdit>(Form1, "TorPort1")->isHidden(), !torAfter);
    // The tunnel's port is known only after the start, so the placeholder is filled in here.
    keys.replaceInStrings(QStringLiteral("<tunnel>"),
                          control<QLineEdit>(Form1, "SocatPort1")->text());
    const QByteArray config = m_folder->read("pelm.cfg");
    QStringList values;
    for (const char* key : {"Outfile", "Pooldir", "SendMail", "SMTPRelay", "SMTPPort"})
        values.append(core::configValue(config, QString::fromLatin1(key)).value_or("<none>"));
    QCOMPARE(values, keys);
    // The loopback address as relay marks the rows that expect a tunnel, which gives 1 living
    // socat there and 0 in the others.
    const bool tunnel = keys.contains(QStringLiteral("127.0.0.1"));
    QCOMPARE(tunnelServesShownRoute(Form1), tunnel);
    QTRY_COMPARE(livingSocatsWith(",socksport=" + torPort).size(), tunnel ? 1 : 0);
    endTunnelsUnderWindow(Form1);
}

void TestStartup::closeEndsTunnelsAndSaves_data() {
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Close button") << true;
    QTest::newRow("window manager") << false;
}

void TestStartup::closeEndsTunnelsAndSaves() {
    QFETCH(bool, byButton);
    startWindow();
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    control<QLineEdit>(Form1, "TorPort1")->setText(QString::number(m_socks->port()));
    control<QComboBox>(Form1, "RelayCB1")->setEditText(QStringLiteral("mail.example.com:25"));
    control<BannerPanel>(Form1, "RelayPanel1")->setText(QStringLiteral("mail.example.com:25"));
    control<QCheckBox>(Form1, "UseTOR1")->click();
    QTRY_COMPARE(livingSocatsWith(torMarker()).size(), 1);
    // The record has content while the tunnel lives, so its being empty after the close means
    // something.
    QVERIFY(!m_folder->read("socat.txt").isEmpty());
    control<QSpinBox>(Form1, "FloatSpinEdit1")->setValue(77);
    // The outgoing copy of a send that failed: the close asks, and once discarded no
    // plaintext copy outlives the program.
    m_folder->write("sendmessage.txt", "To: a@example.com\r\n\r\nsecret\r\n");

    // The box is modal and holds up the click until it is answered, so the answer has to be
    // waiting beforehand.
    m_answerer->queue(1);
    // The button runs its own click handler, while closing the window handle sends the close event
    // a window manager would. Both must end the same way.
    if (byButton)
        control<StyledButton>(Form1, "Close1")->click();
    else
        Form1->windowHandle()->close();
    QTRY_VERIFY(!Form1->isVisible());
    // No archive: nothing else asked.
    QCOMPARE(m_answerer->seen, QStringList{"box:The last message was not sent.  Discard it?"});
    QTRY_VERIFY(livingSocatsWith(torMarker()).isEmpty());
    // The file is emptied and not removed, and the same goes for the outgoing copy below.
    QVERIFY(m_folder->exists("socat.txt"));
    QCOMPARE(m_folder->read("socat.txt"), QByteArray());
    QVERIFY(m_folder->exists("sendmessage.txt"));
    QCOMPARE(m_folder->read("sendmessage.txt"), QByteArray());
    const QByteArray settings = m_folder->read(QStringLiteral("tst_startup.ini"));
    QVERIFY2(settings.contains("77"), settings.constData());
}

void TestStartup::developerMarkerKeepsSocatRecord() {
    // With this file present the record of the last tunnel survives the close, where
    // closeEndsTunnelsAndSaves() finds it emptied.
    m_folder->write("VersionUpdateDummy", "");
    m_folder->write("socat.txt", "socat kept\r\n");
    startWindow();
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    Form1->windowHandle()->close();
    QTRY_VERIFY(!Form1->isVisible());
    QCOMPARE(m_folder->read("socat.txt"), QByteArray("socat kept\r\n"));
    const QString title = Form1->windowTitle();
    // The same file also turns on the build stamp, whose marker is cleared away here.
    QFile::remove(QDir::current().filePath(QString(title).replace(u' ', u'_')));
}

void TestStartup::scrubQuestion_data() {
    // 1 is Yes, 2 is No and 5 the X button of the box; the ModalAnswerer constants stand for a key
    // press and for closing the box as a window.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("scrubbed");
    QTest::newRow("Yes: scrubbed, closed") << 1 << true << true;
    QTest::newRow("No: kept, closed") << 2 << true << false;
    QTest::newRow("X: the program stays") << 5 << false << false;
    // Nothing closes by accident.
    QTest::newRow("Escape: the program stays") << int(ModalAnswerer::kEscape) << false << false;
    QTest::newRow("a close of the box: the program stays")
        << int(ModalAnswerer::kWindowClose) << false << false;
}

void TestStartup::scrubQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, scrubbed);
    const QByteArray archive = "From: me\r\n\r\nsaved message\r\n";
    // The question is asked only when there is an archive, so one is written first.
    m_folder->write("System/SentMessages.txt", archive);
    startWindow();
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    m_answerer->queue(answer);
    control<StyledButton>(Form1, "Close1")->click();
    // Needs no wait: the click returns after the box has been answered.
    QCOMPARE(m_answerer->seen,
             QStringList{"box:Scrub 'Sent' messages file?  (This will scrub all saved messages.)"});
    QCOMPARE(!Form1->isVisible(), closed);
    QCOMPARE(m_folder->read("System/SentMessages.txt").isEmpty(), scrubbed);
    if (!scrubbed)
        QCOMPARE(m_folder->read("System/SentMessages.txt"), archive);
    // Settings are saved only by a close that goes through; a cancelled one must not leave the
    // file.
    QCOMPARE(m_folder->exists(QStringLiteral("tst_startup.ini")), closed);
}

void TestStartup::closeQuestions_data() {
    QTest::addColumn<QString>("how");      // "button": Close; "window": the title bar's X, Alt+F4
    QTest::addColumn<QStringList>("work"); // "typed", "template", "editor", "archive"
    // Used up in the order the questions come, so answers and "asked" run in parallel.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("asked"); // "editor", "message", "scrub", in order
    QTest::addColumn<bool>("closed");
    QTest::newRow("title bar asks the scrub question too")
        << "window" << QStringList{"archive"} << QList<int>{2} << QStringList{"scrub"} << true;
    QTest::newRow("typed message, No keeps the program")
        << "button" << QStringList{"typed"} << QList<int>{2} << QStringList{"message"} << false;
    QTest::newRow("typed message, the box's X keeps the program")
        << "window" << QStringList{"typed"} << QList<int>{5} << QStringList{"message"} << false;
    // The scrub question comes last, so a No to an earlier one leaves the archive alone.
    QTest::newRow("typed message, Yes, then the scrub question last")
        << "window" << QStringList{"typed", "archive"} << QList<int>{1, 2}
        << QStringList{"message", "scrub"} << true;
    // Text the program put in itself can be had again with one click, so it is dropped without a
    // question.
    QTest::newRow("a template only is nothing typed")
        << "window" << QStringList{"template"} << QList<int>{} << QStringList{} << true;
    QTest::newRow("typed into a template asks") << "button" << QStringList{"template", "typed"}
                                                << QList<int>{1} << QStringList{"message"} << true;
    // An editor with unsaved changes is enough to hold up the close of the main window.
    QTest::newRow("unsaved editor, No keeps the program")
        << "window" << QStringList{"editor"} << QList<int>{2} << QStringList{"editor"} << false;
    QTest::newRow("editor, message and scrub, in this order")
        << "button" << QStringList{"editor", "typed", "archive"} << QList<int>{1, 1, 1}
        << QStringList{"editor", "message", "scrub"} << true;
}

// Every close is the same close, and none throws work away without a question.
void TestStartup::closeQuestions() {
    QFETCH(QString, how);
    QFETCH(QStringList, work);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, closed);
    const QByteArray archive = "From: me\r\n\r\nsaved message\r\n";
    if (work.contains("archive"))
        m_folder->write("System/SentMessages.txt", archive);
    // The template button and the editor take their texts from these two files, so they are
    // written before the window starts.
    m_folder->write("System/MailHeaders.txt", "To: \r\nSubject: \r\n\r\n");
    m_folder->write("System/Warnings.txt", "secret\r\n");
    startWindow();
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    if (work.contains("editor")) {
        control<StyledButton>(Form1, "WordCheck1")->click();
        QTRY_VERIFY(Form3->isActiveWindow());
        // Typed as keys into the editor, so its text counts as changed; the main window is then
        // made active again before the close.
        QTest::keyClicks(Form3->Memo1, "more");
        Form1->activateWindow();
        QTRY_VERIFY(Form1->isActiveWindow());
    }
    if (work.contains("template"))
        control<StyledButton>(Form1, "MailBasicHerders1")->click();
    if (work.contains("typed")) {
        control<QPlainTextEdit>(Form1, "Memo1")->setFocus();
        QTest::keyClicks(control<QPlainTextEdit>(Form1, "Memo1"), "Dear reader");
    }
    // Kept for the comparison after a cancelled close.
    const QString typed = control<QPlainTextEdit>(Form1, "Memo1")->toPlainText();

    for (int answer : answers)
        m_answerer->queue(answer);
    if (how == QLatin1String("button"))
        control<StyledButton>(Form1, "Close1")->click();
    else
        Form1->windowHandle()->close();

    // Turns the short names of the data rows into the exact text of each box.
    const QMap<QString, QString> questions = {
        {"editor", "box:Discard the changes to Warnings.txt?"},
        {"message", "box:Discard the message you are writing?"},
        {"scrub", "box:Scrub 'Sent' messages file?  (This will scrub all saved messages.)"}};
    QStringList expected;
    for (const QString& question : asked)
        expected << questions.value(question);
    // Compares number and order as well as text, so one question too many fails here.
    QCOMPARE(m_answerer->seen, expected);
    QCOMPARE(m_answerer->unexpected, 0);
    QCOMPARE(Form1->isHidden(), closed);
    // As in scrubQuestion(), a cancelled close saves no settings.
    QCOMPARE(m_folder->exists(QStringLiteral("tst_startup.ini")), closed);
    if (!closed) {
        // Nothing was lost: the program goes on with the work as it was.
        QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), typed);
        if (work.contains("editor"))
            QVERIFY(Form3->isVisible() && Form3->Memo1->toPlainText().contains("more"));
    }
    // The place of "scrub" in "asked" is also the place of its answer: in the last row it is 2,
    // and answer 1 there means the archive must be empty.
    if (work.contains("archive"))
        QCOMPARE(m_folder->read("System/SentMessages.txt").isEmpty(),
                 answers.value(asked.indexOf("scrub")) == 1);
}

void TestStartup::closeQuestionsStartNoStartUp_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("No: closed") << 2;
    QTest::newRow("X: the program stays") << 5;
}

// After a start-up that failed, the activation coming back from a question of the close does
// not run the start-up sequence again: no second report, and a closed program ends.
void TestStartup::closeQuestionsStartNoStartUp() {
    QFETCH(int, answer);
    // Makes the start-up fail, so FirstActivation stays set and an activation could start the
    // sequence again.
    QVERIFY(QFile::remove(m_folder->file(QStringLiteral("System/GroupHeaders.txt"))));
    m_folder->write("System/SentMessages.txt", "From: me\r\n\r\nsaved message\r\n");
    startWindow();
    QTRY_COMPARE(m_answerer->seen.size(), 1);
    // The error box must be gone before the main window can be made active and the close tried.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    m_answerer->queue(answer);
    Form1->windowHandle()->close();
    // The first entry is the start-up's error and the second the scrub question; a repeated
    // start-up would add a third.
    QTRY_COMPARE(m_answerer->seen.size(), 2);
    QCOMPARE(
        m_answerer->seen.last(),
        QStringLiteral("box:Scrub 'Sent' messages file?  (This will scrub all saved messages.)"));
    // Lets a run that the returning activation may have queued come through before the count is
    // taken again.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(m_answerer->seen.size(), 2);
    QCOMPARE(Form1->isVisible(), answer == 5);
    // The flag is still set, so the sequence could have run again and was held back by the close.
    QVERIFY(TForm1State::FirstActivation(*Form1));
}

void TestStartup::unsentMessageAfterAKill_data() {
    QTest::addColumn<bool>("duringSend"); // killed while the remailer runs, or after a failure
    QTest::addColumn<int>("answer");
    // Two moments of the kill times three answers make six rows.
    for (const bool during : {true, false}) {
        const char* when = during ? "killed during the send" : "killed after a failed send";
        QTest::addRow("%s, Yes: back in the message area", when) << during << 1;
        QTest::addRow("%s, No: scrubbed", when) << during << 2;
        QTest::addRow("%s, Escape: asked again next time", when)
            << during << int(ModalAnswerer::kEscape);
    }
}

// A client killed with the outgoing copy on disk: the next start finds it and asks.
void TestStartup::unsentMessageAfterAKill() {
    QFETCH(bool, duringSend);
    QFETCH(int, answer);
    // Stands in for the remailer, so nothing is sent and its behaviour can be steered through the
    // environment.
    m_folder->installFakeRemailer();
    m_folder->write("System/Warnings.txt", "# nothing flagged\r\n");
    m_folder->write("pelm.cfg", "Outfile=false\r\nPooldir=pool\r\n");
    // Writing this file makes the folder in which the remailer leaves its notes, among them the
    // hang-pids.txt read below.
    m_folder->write("fake-record/.keep", "");
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Either the remailer keeps running, so that the kill falls into the send, or it ends with
    // exit code 1 and the send has failed before the kill.
    environment.insert(duringSend ? "PELM_FAKE_HANG" : "PELM_FAKE_EXIT", "1");
    environment.insert("PELM_TEST_HOLD", "1");
    client.setProcessEnvironment(environment);
    // A separate program, as the client has to die here without running its shut-down steps.
    client.start(QStringLiteral(PELM_SENDING_CLIENT), {m_folder->path()});
    QVERIFY(client.waitForStarted());
    // Two lines in the file show that the remailer is at work, so the kill below falls into the
    // send.
    if (duringSend)
        QTRY_VERIFY_WITH_TIMEOUT(m_folder->read("fake-record/hang-pids.txt").count('\n') == 2,
                                 30000);
    else {
        // Read as it comes: the error output may come first (and alone wakes a wait on Windows).
        QByteArray said;
        QTRY_VERIFY2_WITH_TIMEOUT((said += client.readAllStandardOutput()).contains("sent"),
                                  client.readAllStandardError().constData(), 30000);
    }
    killProcess(client.processId());
    QVERIFY(client.waitForFinished());
    // Read before the new start, to tell afterwards whether the file was left alone or emptied.
    const QByteArray copy = m_folder->read("sendmessage.txt");
    QVERIFY(copy.contains("body"));

    // The question comes during the start-up, so the answer is queued before the window is shown.
    m_answerer->queue(answer);
    startWindow();
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    QTRY_COMPARE(m_answerer->seen,
                 QStringList{"box:A message that was not sent was found (sendmessage.txt).  Put "
                             "it back in the message area?"});
    // Escape decides nothing: the file stays as it was for the next start, and the message area
    // stays empty.
    if (answer == ModalAnswerer::kEscape) {
        QCOMPARE(m_folder->read("sendmessage.txt"), copy);
        QVERIFY(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText().isEmpty());
        return;
    }
    // For Yes and No alike the file remains but is emptied: the text is either back in the window
    // or given up.
    QVERIFY(m_folder->exists("sendmessage.txt"));
    QCOMPARE(m_folder->read("sendmessage.txt"), QByteArray());
    if (answer == 1) {
        // The file has CRLF line ends and the message area plain "\n", so they are brought into
        // line first.
        QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(),
                 QString::fromUtf8(copy).replace("\r\n", "\n"));
        // No close drops it unasked.
        m_answerer->queue(2);
        control<StyledButton>(Form1, "Close1")->click();
        QCOMPARE(m_answerer->seen.last(),
                 QStringLiteral("box:Discard the message you are writing?"));
        QVERIFY(Form1->isVisible());
    } else {
        // After No the text is nowhere any more, neither on disk nor in the window.
        QVERIFY(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText().isEmpty());
    }
}

// A link planted where the outgoing copy goes is no message the client left: the start asks
// nothing about it, and the file it points to stays as it was.
void TestStartup::plantedCopyIsNoUnsentMessage() {
    // The target lies outside the program folder, so a change to it would mean that the client had
    // followed the link.
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("notes.txt"));
    {
        // The inner block closes the file, so its content is on disk before the link is made and
        // the client starts.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("someone else's notes\r\n");
    }
    if (!makeSymbolicLink(target, m_folder->file(QStringLiteral("sendmessage.txt"))))
        QSKIP("no symbolic link can be made here (on Windows: not without the developer mode; "
              "wine makes none)");
    startWindow();
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    // No question and no error: the link is passed over in silence.
    QVERIFY(m_answerer->seen.isEmpty());
    QVERIFY(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText().isEmpty());
    // Read through its own path after the start, to see that it was neither emptied nor rewritten.
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("someone else's notes\r\n"));
}

void TestStartup::unsentMessageAtClose_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    // The box asks about discarding, so Yes gives the message up, and No and Escape both keep it.
    QTest::newRow("Yes: scrubbed and closed") << 1 << true;
    QTest::newRow("No: the message back, the program open") << 2 << false;
    QTest::newRow("Escape: the message back, the program open")
        << int(ModalAnswerer::kEscape) << false;
}

// After a send that did not succeed, the message area holds the report; closing asks before
// the only other copy goes.
void TestStartup::unsentMessageAtClose() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    m_folder->installFakeRemailer();
    m_folder->write("System/Warnings.txt", "# nothing flagged\r\n");
    m_folder->write("pelm.cfg", "Outfile=false\r\nPooldir=pool\r\n");
    m_folder->write("fake-record/.keep", "");
    // Set in this process because the client runs here and the remailer inherits its environment.
    qputenv("PELM_FAKE_EXIT", "3");
    startWindow();
    QTRY_VERIFY(!TForm1State::FirstActivation(*Form1));
    // Keeping sent messages is switched off, so that no archive brings up the scrub question at
    // the close.
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(false);
    const QString message = QStringLiteral("To: a@example.com\nChain: *\nSubject: s\n\nbody");
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(message);
    control<StyledButton>(Form1, "Send1")->click();
    // Removed right after the send, so later tests do not inherit the failure.
    qunsetenv("PELM_FAKE_EXIT");
    const QString report = control<QPlainTextEdit>(Form1, "Memo1")->toPlainText();
    // The report has taken the place of the message, which leaves sendmessage.txt as the copy a
    // close could lose.
    QVERIFY2(report.contains("exit code 3"), qPrintable(report));
    QVERIFY(!m_folder->read("sendmessage.txt").isEmpty());

    m_answerer->queue(answer);
    control<StyledButton>(Form1, "Close1")->click();
    QCOMPARE(m_answerer->seen, QStringList{"box:The last message was not sent.  Discard it?"});
    QCOMPARE(Form1->isHidden(), closed);
    if (closed) {
        // Discarded means emptied on disk: the text does not outlive the program.
        QCOMPARE(m_folder->read("sendmessage.txt"), QByteArray());
        return;
    }
    // The copy on disk stays even though the message is back in the window, so nothing is lost if
    // the program ends now.
    QVERIFY(!m_folder->read("sendmessage.txt").isEmpty());
    // The message as it was sent, Chain line included, one Undo away from the report.
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), message);
    m_answerer->queue(2); // a close now asks before dropping it
    control<StyledButton>(Form1, "Close1")->click();
    QCOMPARE(m_answerer->seen.last(), QStringLiteral("box:Discard the message you are writing?"));
    QVERIFY(Form1->isVisible());
    // Putting the message back was one undo step, so a single undo shows the report again.
    control<QPlainTextEdit>(Form1, "Memo1")->undo();
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), report);
}

// Makes the main function, with a QApplication for the windows, and runs the private slots with
// init() and cleanup() around each test.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
