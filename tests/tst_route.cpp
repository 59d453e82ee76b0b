#include "app/tform1.h"
#include "app/windows.h"
#include "core/configfile.h"
#include "core/route.h"
#include "core/tunnel.h"
#include "dialogs/editorwindow.h"
#include "dialogs/torportwindow.h"
#include "settings/inipropstorage.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include "support/controls.h"
#include "support/formstate.h"
#include "support/formsteps.h"
#include "support/processes.h"
#include "support/socks4aserver.h"
#include "support/testsupport.h"
#include "support/tunnelcheck.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <optional>

// The route shown is the route taken: random sequences of what a user does with the mode
// switches, the relay list, the Tor port window, the relay list's editor and restarts, each
// also with "pelm.cfg" that cannot be written or socat missing. After every action the
// window is where a model of it says, "pelm.cfg" holds exactly the keys of the route the window
// shows, and in Tor mode exactly one tunnel runs, to the relay shown, through the Tor port
// shown, where the file points; outside Tor mode none runs.
class TestRoute : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAndFileAgree_data();
    void windowAndFileAgree();
    void outsideChangesNeverRoute_data();
    void outsideChangesNeverRoute();

private:
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<ModalAnswerer> m_answerer;
    std::unique_ptr<Socks4aServer> m_torA;
    std::unique_ptr<Socks4aServer> m_torB;
    QString m_closedPort;   // nothing listens there: Tor not started
    QStringList m_torPorts; // the three above; a test may close a Tor port meanwhile
};

namespace {

const QStringList relayLines{"relay-a.example.org:2525", "", "relay-b.example.net:25",
                             "  padded.example.com : 587  ", "#odd:25"};
const QByteArray baseConfig = "# SendMail=false and SMTPRelay=x in a comment stay\r\n"
                              "Outfile=true\r\nPooldir=pooltor\r\nSendMail = true\r\n"
                              "SMTPRelay=hand.example.org\r\nSMTPPort=26\r\nLogLevel=2\r\n";
const QStringList keyNames{"Outfile", "Pooldir", "SendMail", "SMTPRelay", "SMTPPort"};

QStringList keysOf(const QByteArray& config) {
    QStringList values;
    for (const QString& key : keyNames)
        values.append(core::configValue(config, key).value_or(QStringLiteral("<none>")));
    return values;
}

// What the window should show, kept beside it by the test's own rules.
struct Model {
    bool tor = false;
    bool outfile = false;
    bool outfileShown = false;
    std::optional<QString> relay;
    QString torPort;
};

bool tunnelable(const QString& relay) {
    core::TunnelTarget target;
    return core::checkTunnelTarget(QStringLiteral("127.0.0.1"), relay, QStringLiteral("9050"),
                                   target)
        .isEmpty();
}

QString lookOf(const QLabel* label) {
    return label->font().italic() ? QStringLiteral("off") : QStringLiteral("on");
}

// Socat processes of this test: they lead to one of its Tor ports.
QList<ProcessEntry> ourSocats(const QStringList& torPorts) {
    QList<ProcessEntry> found;
    for (const ProcessEntry& entry : listProcesses()) {
        if (entry.name != QLatin1String("socat") || entry.state == 'Z')
            continue;
        for (const QString& port : torPorts) {
            if (entry.arguments.join(u' ').contains(QStringLiteral(",socksport=") + port))
                found.append(entry);
        }
    }
    return found;
}

} // namespace

void TestRoute::init() {
    TForm1::warningDurationMs = 10;
    m_torA = std::make_unique<Socks4aServer>();
    m_torB = std::make_unique<Socks4aServer>();
    QVERIFY(m_torA->listen() && m_torB->listen());
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        m_closedPort = QString::number(closed.serverPort());
    }
    m_torPorts =
        QStringList{QString::number(m_torA->port()), QString::number(m_torB->port()), m_closedPort};
    m_folder = std::make_unique<ProgramFolder>();
    m_folder->write("System/Relays.txt", relayLines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    m_folder->write("System/GroupHeaders.txt", "");
    m_folder->write("pelm.cfg", baseConfig);
    m_answerer = std::make_unique<ModalAnswerer>();
}

void TestRoute::cleanup() {
    if (Form1)
        destroyWindows();
    m_answerer.reset();
    m_folder.reset();
    QTRY_VERIFY(ourSocats(m_torPorts).isEmpty());
    m_torA.reset();
    m_torB.reset();
    TForm1::warningDurationMs = 3000;
}

void TestRoute::windowAndFileAgree_data() {
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestRoute::windowAndFileAgree() {
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const QStringList torPorts{QString::number(m_torA->port()), QString::number(m_torB->port()),
                               m_closedPort};
    const QString pelm = m_folder->file("pelm.cfg");
    QTemporaryDir emptyPath;

    auto start = [&] {
        createWindows();
        TForm1State::FirstActivation(*Form1) = true;
        TForm1Steps::FormActivate(*Form1);
    };
    // The first run: Tor through stand-in A, the file as left by an outfile run.
    createWindows();
    control<QLineEdit>(Form1, "TorPort1")->setText(torPorts[0]);
    QVERIFY(Form1->close());
    destroyWindows();
    start();
    Model model;
    model.torPort = torPorts[0];
    QStringList items = relayLines; // the list's items: the editor's save trims them

    QStringList keysBefore = keysOf(m_folder->read("pelm.cfg"));
    QString trail;
    const int actions = 150;
    for (int step = 0; step < actions; ++step) {
        // How "pelm.cfg" and PATH stand during this action.
        const int condition = int(random.bounded(10));
        const bool unwritable = condition == 0;
        const bool noSocat = condition == 1;
        const QByteArray configBefore = m_folder->read("pelm.cfg");
        if (unwritable) {
            QFile::remove(pelm);
#ifdef Q_OS_WIN
            // A file marked read-only: Windows refuses to replace it.
            m_folder->write("pelm.cfg", configBefore);
            QVERIFY(QFile::setPermissions(pelm, QFileDevice::ReadOwner | QFileDevice::ReadUser));
#else
            // A file on a read-only file system.
            QVERIFY(QFile::link(QStringLiteral("/proc/version"), pelm));
#endif
        }
        std::optional<PathOverride> path;
        if (noSocat)
            path.emplace(emptyPath.path());

        const int action = int(random.bounded(unwritable ? 8 : 9));
        QString name;
        const Model before = model;
        bool writes = false;
        switch (action) {
        case 0:
        case 1: {
            name = QStringLiteral("Tor");
            control<QCheckBox>(Form1, "UseTOR1")->click();
            const bool refused =
                !model.tor && (noSocat || (model.relay && !tunnelable(*model.relay)));
            writes = !refused;
            if (!refused) {
                model.tor = !model.tor;
                model.outfile = false;
            }
            break;
        }
        case 2: {
            if (!model.outfileShown) {
                name = QStringLiteral("show outfile");
                control<QAction>(Form1, "OutfileShowCBx1")->trigger();
                model.outfileShown = true;
                break;
            }
            name = QStringLiteral("outfile");
            control<QCheckBox>(Form1, "OutfileSendTo1")->click();
            writes = true;
            model.outfile = !model.outfile;
            model.tor = false;
            break;
        }
        case 3: {
            name = QStringLiteral("hide outfile");
            control<QAction>(Form1, "OutfileShowCBx1")->trigger();
            if (model.outfileShown) {
                writes = model.outfile;
                model.outfile = false;
                model.outfileShown = unwritable && before.outfile;
            } else {
                model.outfileShown = true;
            }
            break;
        }
        case 4:
        case 5: {
            const int index = int(random.bounded(items.size()));
            name = QStringLiteral("relay '%1'").arg(items[index]);
            control<QComboBox>(Form1, "RelayCB1")->setCurrentIndex(index);
            emit control<QComboBox>(Form1, "RelayCB1")->activated(index);
            const bool refused = model.tor && (noSocat || !tunnelable(items[index]));
            writes = !refused;
            if (!refused)
                model.relay = items[index];
            break;
        }
        case 6: {
            const QString port = torPorts[random.bounded(torPorts.size())];
            const bool change = random.bounded(2) == 0;
            name = QStringLiteral("Tor port %1, %2").arg(port, change ? "Change" : "Cancel");
            QTest::mouseClick(control<QLineEdit>(Form1, "TorPort1"), Qt::LeftButton);
            QCOMPARE(Form6->TorPort1->text(), model.torPort);
            Form6->TorPort1->setText(port);
            (change ? Form6->Change1 : Form6->Cancel1)->click();
            if (change) {
                model.torPort = port;
                model.relay.reset();
            }
            break;
        }
        case 7: {
            name = QStringLiteral("relay list saved");
            Form1->SaveRelayList(relayLines);
            items.replaceInStrings(QRegularExpression(QStringLiteral("^\\s+|\\s+$")), QString());
            model.relay.reset();
            break;
        }
        default: {
            name = QStringLiteral("restart");
            QVERIFY(!unwritable);
            // Saved as at the program's end: a close would first ask its own questions.
            control<TIniPropStorage>(Form1, "IniPropStorage1")->SaveReportingFailure();
            destroyWindows();
            start();
            writes = true;
            model.outfile = false;
            if (model.relay && model.relay->isEmpty())
                model.relay.reset(); // an empty banner is no relay chosen at start
            if (model.tor && (noSocat || (model.relay && !tunnelable(*model.relay))))
                model.tor = false;
            break;
        }
        }
        path.reset();
        if (unwritable) {
            QFile::setPermissions(pelm, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile::remove(pelm);
            m_folder->write("pelm.cfg", configBefore);
            if (writes)
                model = before;
        }
        trail += QStringLiteral("%1%2%3; ")
                     .arg(name, unwritable ? " (unwritable)" : "", noSocat ? " (no socat)" : "");
        const QByteArray trailText = trail.right(600).toUtf8();

        // The window is where the model says.
        QVERIFY2(control<QCheckBox>(Form1, "UseTOR1")->isChecked() == model.tor, trailText);
        QVERIFY2(control<QCheckBox>(Form1, "OutfileSendTo1")->isChecked() == model.outfile,
                 trailText);
        QVERIFY2(!control<QCheckBox>(Form1, "OutfileSendTo1")->isHidden() == model.outfileShown,
                 trailText);
        QVERIFY2(control<QLineEdit>(Form1, "TorPort1")->text() == model.torPort, trailText);
        const bool chosen =
            control<BannerPanel>(Form1, "RelayPanel1")->text() != QLatin1String("Relays");
        QVERIFY2(chosen == model.relay.has_value(), trailText);
        if (chosen) {
            QVERIFY2(control<BannerPanel>(Form1, "RelayPanel1")->text() == *model.relay, trailText);
            QVERIFY2(control<QComboBox>(Form1, "RelayCB1")->currentText() == *model.relay,
                     trailText);
        }
        QVERIFY2(control<BannerPanel>(Form1, "SelectRelay1")->isHidden() == chosen, trailText);
        QVERIFY2(lookOf(control<QLabel>(Form1, "UseTorLbl1")) == (model.tor ? "on" : "off"),
                 trailText);
        QVERIFY2(lookOf(control<QLabel>(Form1, "OutfileLbl1")) == (model.outfile ? "on" : "off"),
                 trailText);
        QVERIFY2(control<QLineEdit>(Form1, "TorPort1")->isHidden() == !model.tor, trailText);

        // The file holds the keys of the route shown; keys the window says nothing about keep
        // what the file held.
        const QStringList keys = keysOf(m_folder->read("pelm.cfg"));
        QStringList expected{model.outfile ? "true" : "false", model.outfile ? "pooltor" : "pool",
                             model.tor ? "false" : "true", keysBefore[3], keysBefore[4]};
        const bool tunnel = model.tor && model.relay;
        if (tunnel) {
            expected[3] = QStringLiteral("127.0.0.1");
            expected[4] = control<QLineEdit>(Form1, "SocatPort1")->text();
        } else if (model.relay) {
            const qsizetype colon = model.relay->indexOf(u':');
            expected[3] = model.relay->left(colon).trimmed();
            expected[4] = model.relay->mid(colon + 1).trimmed();
        }
        QVERIFY2(keys == expected,
                 qPrintable(keys.join(u',') + " != " + expected.join(u',') + " after " + trail));
        keysBefore = keys;

        // Exactly one tunnel in Tor mode with a relay, where the file points, leading to the
        // relay shown through the Tor port shown; none otherwise.
        // A tunnel's socat may still be on its way from the watchdog's fork to its exec.
        QList<ProcessEntry> socats = ourSocats(torPorts);
        for (int wait = 0; wait < 100 && socats.size() != (tunnel ? 1 : 0); ++wait) {
            QTest::qWait(20);
            socats = ourSocats(torPorts);
        }
        if (tunnel) {
            // A loaded machine may take socat a while to listen.
            bool running = tunnelServesShownRoute(Form1);
            for (int wait = 0; wait < 3 && !running; ++wait)
                running = tunnelServesShownRoute(Form1);
            QVERIFY2(running, trailText);
            QVERIFY2(socats.size() == 1, trailText);
            const QString arguments = socats.constFirst().arguments.join(u' ');
            const qsizetype colon = model.relay->indexOf(u':');
            const QString target = QStringLiteral("SOCKS4A:127.0.0.1:%1:%2,socksport=%3")
                                       .arg(model.relay->left(colon).trimmed(),
                                            model.relay->mid(colon + 1).trimmed(), model.torPort);
            QVERIFY2(arguments.contains(QStringLiteral("TCP-LISTEN:%1,").arg(expected[4])) &&
                         arguments.contains(target),
                     qPrintable(arguments + " after " + trail));
        } else {
            QVERIFY2(socats.isEmpty(), trailText);
        }
    }
    // Every message the user saw was one the actions call for.
    for (const QString& seen : std::as_const(m_answerer->seen)) {
        QVERIFY2(seen.startsWith(QStringLiteral("error:Cannot ")) ||
                     seen.startsWith(QStringLiteral("box:Tor mode needs the program socat")) ||
                     seen.startsWith(QStringLiteral("box:Relay ")) ||
                     seen.startsWith(QStringLiteral("box:Tor is not listening on port ")),
                 qPrintable(seen));
    }
}

namespace {

// Every key line's value of the key, read by the test's own rules: the name before the first
// "=", trimmed, any letter case.
QStringList keyLineValues(const QByteArray& config, const QString& key) {
    QStringList values;
    for (const QByteArray& raw : config.split('\n')) {
        const QString line = QString::fromUtf8(raw).remove(u'\r');
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            values.append(line.mid(equals + 1).trimmed());
    }
    return values;
}

bool acceptsOn(const QString& port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port.toInt()));
    return socket.waitForConnected(500);
}

} // namespace

void TestRoute::outsideChangesNeverRoute_data() {
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {11u, 12u, 13u, 14u})
        QTest::addRow("seed %u", seed) << seed;
}

// Random sequences of window actions, changes made outside the window (hand edits of any key
// line, a stale "cfg" editor's save, a second copy of the client writing its own route, the
// tunnel's socat killed and its port taken by someone else, Tor closing its port) and sends.
// After every action the window shows what it did before; at every send the remailer runs
// exactly when every key line of "pelm.cfg" says what the window shows and, in Tor mode, our
// own live tunnel listens where the file points and Tor listens on the port shown. A refused
// send leaves the message in the window, scrubs the message file and takes its archive entry
// back.
void TestRoute::outsideChangesNeverRoute() {
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    m_folder->installFakeRemailer();
    m_folder->write("System/Warnings.txt", "");
    const QStringList torPorts = m_torPorts;
    const QString pelm = m_folder->file("pelm.cfg");
    std::unique_ptr<QTcpServer> impostor; // someone else's listener on our tunnel's port
    std::unique_ptr<QTcpServer> torAgain; // Tor started again on a port it had closed

    auto start = [&] {
        createWindows();
        TForm1State::FirstActivation(*Form1) = true;
        TForm1Steps::FormActivate(*Form1);
        control<StyledButton>(Form1, "SaveMsgs1")->setDownState(true);
    };
    createWindows();
    control<QLineEdit>(Form1, "TorPort1")->setText(torPorts[0]);
    QVERIFY(Form1->close());
    destroyWindows();
    start();
    const QStringList items = relayLines;

    // A window action; true when it may change the route (the editor's stale text then
    // differs from the file).
    auto windowAction = [&](int which) -> QString {
        switch (which) {
        case 0:
            control<QCheckBox>(Form1, "UseTOR1")->click();
            return QStringLiteral("Tor");
        case 1:
            if (control<QCheckBox>(Form1, "OutfileSendTo1")->isHidden())
                control<QAction>(Form1, "OutfileShowCBx1")->trigger();
            control<QCheckBox>(Form1, "OutfileSendTo1")->click();
            return QStringLiteral("outfile");
        default: {
            const int index = int(random.bounded(items.size()));
            control<QComboBox>(Form1, "RelayCB1")->setCurrentIndex(index);
            emit control<QComboBox>(Form1, "RelayCB1")->activated(index);
            return QStringLiteral("relay '%1'").arg(items[index]);
        }
        }
    };
    const QStringList keys = keyNames;
    auto someValue = [&](const QString& key) -> QString {
        const QStringList choices =
            key == u"Outfile" || key == u"SendMail" ? QStringList{"true", "false", "TRUE"}
            : key == u"Pooldir"                     ? QStringList{"pool", "pooltor"}
            : key == u"SMTPRelay"
                ? QStringList{"127.0.0.1", "relay-a.example.org", "evil.example.org"}
                : QStringList{control<QLineEdit>(Form1, "SocatPort1")->text(), "2525", "25",
                              m_closedPort};
        return choices[random.bounded(choices.size())];
    };

    QString trail;
    int sends = 0;
    int sent = 0;
    for (int step = 0; step < 120; ++step) {
        QString name;
        const int action = int(random.bounded(12));
        switch (action) {
        case 0:
        case 1:
        case 2:
            name = windowAction(action);
            break;
        case 3: { // a hand edit of the first key line
            const QString key = keys[random.bounded(keys.size())];
            const QString value = someValue(key);
            QByteArray config = m_folder->read("pelm.cfg");
            QStringList lines = QString::fromUtf8(config).split(QStringLiteral("\r\n"));
            for (QString& line : lines) {
                if (line.section(u'=', 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                    line = key + u'=' + value;
                    break;
                }
            }
            m_folder->write("pelm.cfg", lines.join(QStringLiteral("\r\n")).toUtf8());
            name = QStringLiteral("hand edit %1=%2").arg(key, value);
            break;
        }
        case 4: { // a hand edit adding a later line of the key
            const QString key = keys[random.bounded(keys.size())];
            const QString value = someValue(key);
            m_folder->write("pelm.cfg",
                            m_folder->read("pelm.cfg") + (key + u'=' + value + "\r\n").toUtf8());
            name = QStringLiteral("later line %1=%2").arg(key, value);
            break;
        }
        case 5: { // the "cfg" editor opened, the route changed, the stale text saved
            control<StyledButton>(Form1, "Config1")->click();
            const QByteArray opened = m_folder->read("pelm.cfg");
            const QString changed = windowAction(int(random.bounded(3)));
            if (m_folder->read("pelm.cfg") != opened)
                m_answerer->queue(1); // "Overwrite it?" Yes
            Form3->Close1Click();
            name = QStringLiteral("stale cfg save over %1").arg(changed);
            break;
        }
        case 6: { // a second copy of the client on this folder writes the route it shows
            core::RouteShown other;
            other.mode = core::SendMode(random.bounded(3));
            if (random.bounded(2))
                other.relay = QStringLiteral("relay-b.example.net:25");
            other.tunnelHost = QStringLiteral("127.0.0.1");
            other.tunnelPort = 1001 + int(random.bounded(3999));
            core::setConfigLines(pelm, core::routeKeyLines(other));
            name = QStringLiteral("second copy, mode %1").arg(int(other.mode));
            break;
        }
        case 7: { // socat killed; sometimes another program binds its port at once
            const QList<ProcessEntry> socats = ourSocats(torPorts);
            for (const ProcessEntry& entry : socats)
                killProcess(entry.pid);
            QTRY_VERIFY(ourSocats(torPorts).isEmpty());
            name = QStringLiteral("socat killed");
            if (!socats.isEmpty() && random.bounded(2)) {
                impostor = std::make_unique<QTcpServer>();
                if (impostor->listen(
                        QHostAddress::LocalHost,
                        quint16(control<QLineEdit>(Form1, "SocatPort1")->text().toInt())))
                    name += QStringLiteral(", port taken");
            }
            break;
        }
        case 8: { // Tor closes the port shown, or starts again there
            const QString port = control<QLineEdit>(Form1, "TorPort1")->text();
            if (m_torA && port == QString::number(m_torA->port())) {
                m_torA.reset();
                name = QStringLiteral("Tor closed");
            } else if (m_torB && port == QString::number(m_torB->port())) {
                m_torB.reset();
                name = QStringLiteral("Tor closed");
            } else {
                torAgain = std::make_unique<QTcpServer>();
                torAgain->listen(QHostAddress::LocalHost, quint16(port.toInt()));
                name = QStringLiteral("Tor started on %1").arg(port);
            }
            break;
        }
        case 9: {
            name = QStringLiteral("restart");
            impostor.reset();
            // Saved as at the program's end: a close would first ask its own questions.
            control<TIniPropStorage>(Form1, "IniPropStorage1")->SaveReportingFailure();
            destroyWindows();
            start();
            break;
        }
        default: {
            name = QStringLiteral("send");
            ++sends;
            // What the test sees for itself: the file, the window, the processes, the ports.
            const QByteArray config = m_folder->read("pelm.cfg");
            const bool tor = control<QCheckBox>(Form1, "UseTOR1")->isChecked();
            const bool outfile = control<QCheckBox>(Form1, "OutfileSendTo1")->isChecked();
            const bool chosen =
                control<BannerPanel>(Form1, "RelayPanel1")->text() != QLatin1String("Relays");
            const QString relay = control<BannerPanel>(Form1, "RelayPanel1")->text();
            QMap<QString, QString> wanted{{"Outfile", outfile ? "true" : "false"},
                                          {"Pooldir", outfile ? "pooltor" : "pool"},
                                          {"SendMail", tor ? "false" : "true"}};
            if (chosen && tor) {
                wanted["SMTPRelay"] = QStringLiteral("127.0.0.1");
                wanted["SMTPPort"] = control<QLineEdit>(Form1, "SocatPort1")->text();
            } else if (chosen) {
                const qsizetype colon = relay.indexOf(u':');
                wanted["SMTPRelay"] = colon < 0 ? QString() : relay.left(colon).trimmed();
                wanted["SMTPPort"] = relay.mid(colon + 1).left(100).trimmed();
            }
            QString why;
            for (const QString& key : keys) {
                const QStringList values = keyLineValues(config, key);
                for (const QString& value : values) {
                    const QString want = wanted.value(key, values.value(0));
                    const bool same = key == u"Pooldir"
                                          ? value == want
                                          : value.compare(want, Qt::CaseInsensitive) == 0;
                    if (!same)
                        why = QStringLiteral("%1=%2 in the file, %3 shown").arg(key, value, want);
                }
            }
            if (why.isEmpty() && tor) {
                const QString listen = QStringLiteral("TCP-LISTEN:%1,")
                                           .arg(control<QLineEdit>(Form1, "SocatPort1")->text());
                auto ourTunnel = [&] {
                    const QList<ProcessEntry> socats = ourSocats(torPorts);
                    return std::any_of(socats.cbegin(), socats.cend(), [&](const auto& e) {
                        return e.arguments.join(u' ').contains(listen);
                    });
                };
                // A tunnel just started may still be on its way from the watchdog's fork to
                // socat: the client gives it time to listen, and so does the test.
                bool ours = chosen && ourTunnel();
                for (int wait = 0; chosen && !ours && wait < 100; ++wait) {
                    QTest::qWait(20);
                    ours = ourTunnel();
                }
                const bool taken = impostor && impostor->isListening() &&
                                   impostor->serverPort() ==
                                       control<QLineEdit>(Form1, "SocatPort1")->text().toInt();
                if (!ours || taken)
                    why = QStringLiteral("no tunnel of ours");
                else if (!acceptsOn(control<QLineEdit>(Form1, "TorPort1")->text()))
                    why = QStringLiteral("Tor not listening");
            }
            const bool shouldRun = why.isEmpty();

            const qint64 archived = QFileInfo(m_folder->file("System/SentMessages.txt")).size();
            QDir(m_folder->file("fake-record")).removeRecursively();
            const QString message =
                QStringLiteral("To: x@example.org\nChain: *,*\nSubject: s\n\nbody");
            control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(message);
            control<StyledButton>(Form1, "Send1")->click();
            const bool ran = m_folder->exists("fake-record/program.txt");
            name += shouldRun ? QStringLiteral(" (goes)") : QStringLiteral(" (stops: %1)").arg(why);
            const QByteArray trailText = (trail + name).right(900).toUtf8();
            QVERIFY2(ran == shouldRun, trailText);
            if (ran) {
                ++sent;
                QCOMPARE(m_folder->read("fake-record/program.txt"),
                         QByteArray(tor ? "pelmtor" : "pelm"));
                QVERIFY2(QFileInfo(m_folder->file("System/SentMessages.txt")).size() > archived,
                         trailText);
            } else {
                QVERIFY2(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText() == message,
                         trailText);
                QVERIFY2(QFileInfo(m_folder->file("System/SentMessages.txt")).size() == archived,
                         trailText);
                QVERIFY2(m_folder->read("sendmessage.txt").isEmpty(), trailText);
            }
            break;
        }
        }
        trail += name + QStringLiteral("; ");
    }
    // The sequences reach both sides of the rule.
    QVERIFY2(sent > 0 && sent < sends,
             qPrintable(QStringLiteral("%1 of %2 sent").arg(sent).arg(sends)));
}

QTEST_MAIN(TestRoute)
#include "tst_route.moc"
