// Stand-in client for the tunnel tests: starts one Tor tunnel the way the client does,
// prints "group <process group id>" and waits until it is killed, so that a test can show
// that the tunnel ends with the client even after SIGKILL.
//   tunnelclient <local port> <SOCKS port>
#include "core/tunnel.h"
#include "core/tunnelprocess.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tunnelclient <local port> <SOCKS port>\n");
        return 2;
    }
    const core::TunnelTarget target{QStringLiteral("127.0.0.1"), args[2],
                                    QStringLiteral("relay.example.org"), QStringLiteral("25")};
    core::TunnelSet tunnels;
    tunnels.start(core::findSocat(), core::socatAddresses(args[1].toInt(), target));
    std::printf("group %lld\n", static_cast<long long>(tunnels.groupIds().value(0)));
    std::fflush(stdout);
    return app.exec();
}
