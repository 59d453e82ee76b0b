#include "app/tform1.h"
#include "app/windows.h"
#include "core/configfile.h"
#include "core/tunnel.h"
#include "dialogs/torportwindow.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include "support/processes.h"
#include "support/socks4aserver.h"
#include "support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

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

private:
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<ModalAnswerer> m_answerer;
    std::unique_ptr<Socks4aServer> m_torA;
    std::unique_ptr<Socks4aServer> m_torB;
    QString m_closedPort; // nothing listens there: Tor not started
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
    const QStringList ports{QString::number(m_torA->port()), QString::number(m_torB->port()),
                            m_closedPort};
    QTRY_VERIFY(ourSocats(ports).isEmpty());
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
        Form1->FirstActivation = true;
        Form1->FormActivate();
    };
    // The first run: Tor through stand-in A, the file as left by an outfile run.
    createWindows();
    Form1->TorPort1->setText(torPorts[0]);
    Form1->SaveSettings();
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
            QVERIFY(QFile::link(QStringLiteral("/proc/version"), pelm));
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
            Form1->UseTOR1->click();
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
                Form1->OutfileShowCBx1->trigger();
                model.outfileShown = true;
                break;
            }
            name = QStringLiteral("outfile");
            Form1->OutfileSendTo1->click();
            writes = true;
            model.outfile = !model.outfile;
            model.tor = false;
            break;
        }
        case 3: {
            name = QStringLiteral("hide outfile");
            Form1->OutfileShowCBx1->trigger();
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
            Form1->RelayCB1->setCurrentIndex(index);
            emit Form1->RelayCB1->activated(index);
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
            Form1->TorPort1Click();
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
            Form1->SaveSettings();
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
            QFile::remove(pelm);
            m_folder->write("pelm.cfg", configBefore);
            if (writes)
                model = before;
        }
        trail += QStringLiteral("%1%2%3; ")
                     .arg(name, unwritable ? " (unwritable)" : "", noSocat ? " (no socat)" : "");
        const QByteArray trailText = trail.right(600).toUtf8();

        // The window is where the model says.
        QVERIFY2(Form1->UseTOR1->isChecked() == model.tor, trailText);
        QVERIFY2(Form1->OutfileSendTo1->isChecked() == model.outfile, trailText);
        QVERIFY2(!Form1->OutfileSendTo1->isHidden() == model.outfileShown, trailText);
        QVERIFY2(Form1->TorPort1->text() == model.torPort, trailText);
        const bool chosen = Form1->RelayPanel1->text() != QLatin1String("Relays");
        QVERIFY2(chosen == model.relay.has_value(), trailText);
        if (chosen) {
            QVERIFY2(Form1->RelayPanel1->text() == *model.relay, trailText);
            QVERIFY2(Form1->RelayCB1->currentText() == *model.relay, trailText);
        }
        QVERIFY2(Form1->SelectRelay1->isHidden() == chosen, trailText);
        QVERIFY2(lookOf(Form1->UseTorLbl1) == (model.tor ? "on" : "off"), trailText);
        QVERIFY2(lookOf(Form1->OutfileLbl1) == (model.outfile ? "on" : "off"), trailText);
        QVERIFY2(Form1->TorPort1->isHidden() == !model.tor, trailText);

        // The file holds the keys of the route shown; keys the window says nothing about keep
        // what the file held.
        const QStringList keys = keysOf(m_folder->read("pelm.cfg"));
        QStringList expected{model.outfile ? "true" : "false", model.outfile ? "pooltor" : "pool",
                             model.tor ? "false" : "true", keysBefore[3], keysBefore[4]};
        const bool tunnel = model.tor && model.relay;
        if (tunnel) {
            expected[3] = QStringLiteral("127.0.0.1");
            expected[4] = Form1->SocatPort1->text();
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
            bool running = Form1->TorTunnelRunning();
            for (int wait = 0; wait < 3 && !running; ++wait)
                running = Form1->TorTunnelRunning();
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

QTEST_MAIN(TestRoute)
#include "tst_route.moc"
