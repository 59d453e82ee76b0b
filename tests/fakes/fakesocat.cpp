// Stand-in for socat where the tests have none (Windows). It takes the two addresses the
// client passes for a Tor tunnel, with the options it uses, and does with them what socat
// does:
//   socat TCP-LISTEN:<port>[,bind=<address>][,pf=ip4|ip6][,reuseaddr][,fork]
//         SOCKS4A:<SOCKS server>:<host>:<port>[,socksport=<SOCKS port>]
// It listens on the address; each connection is served by a process of its own, as socat's
// "fork" makes it (with the same command line: a fork on POSIX, a new process handed the
// connection on Windows), which asks the SOCKS4A server for the host and port and then
// carries the bytes both ways until both sides have closed. Without "fork" the one
// connection is served in place and the program ends. Anything else on the command line, a
// refused SOCKS request or a port it cannot listen on ends it with exit code 1, as socat.
// PELM_FAKE_SOCAT_IGNORE_STOP=1 makes it and its children ignore the polite stop (TERM, or
// the console's break event), for the tests of the forced end.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket noSocket = INVALID_SOCKET;
void closeSocket(Socket s) {
    ::closesocket(s);
}
constexpr int shutWrite = SD_SEND;
#else
using Socket = int;
constexpr Socket noSocket = -1;
void closeSocket(Socket s) {
    ::close(s);
}
constexpr int shutWrite = SHUT_WR;
#endif

int lastError() {
#ifdef _WIN32
    return ::WSAGetLastError();
#else
    return errno;
#endif
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "socat (test stand-in): %s\n", message.c_str());
    std::exit(1);
}

struct ListenAddress {
    std::string port;
    std::string bind; // empty: every address
    bool ip6 = false;
    bool reuseAddress = false;
    bool fork = false;
};

struct SocksAddress {
    std::string server;
    std::string host;
    std::string port;
    std::string socksPort = "1080"; // socat's default
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

bool isPort(const std::string& text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value >= 1 && value <= 65535;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// An address without the brackets an IPv6 address is written in.
std::string unbracketed(const std::string& host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

ListenAddress parseListen(const std::string& text) {
    const char* const prefix = "TCP-LISTEN:";
    if (!startsWith(text, prefix))
        fail("first address not TCP-LISTEN: " + text);
    const std::vector<std::string> parts = split(text.substr(std::strlen(prefix)), ',');
    ListenAddress address;
    address.port = parts[0];
    if (!isPort(address.port))
        fail("bad port: " + text);
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& option = parts[i];
        if (startsWith(option, "bind="))
            address.bind = unbracketed(option.substr(5));
        else if (option == "pf=ip6")
            address.ip6 = true;
        else if (option == "pf=ip4")
            address.ip6 = false;
        else if (option == "reuseaddr")
            address.reuseAddress = true;
        else if (option == "fork")
            address.fork = true;
        else
            fail("unknown option \"" + option + "\"");
    }
    return address;
}

// One host of "a:b:port": a name or address, or an IPv6 address in brackets.
std::string takeHost(const std::string& text, std::string::size_type& at) {
    std::string::size_type end;
    if (at < text.size() && text[at] == '[') {
        end = text.find(']', at);
        if (end == std::string::npos)
            fail("unclosed bracket: " + text);
        ++end;
    } else {
        end = text.find(':', at);
        if (end == std::string::npos)
            end = text.size();
    }
    const std::string host = text.substr(at, end - at);
    if (host.empty() || (end < text.size() && text[end] != ':'))
        fail("bad host: " + text);
    at = end + 1;
    return host;
}

SocksAddress parseSocks(const std::string& text) {
    const char* const prefix = "SOCKS4A:";
    if (!startsWith(text, prefix))
        fail("second address not SOCKS4A: " + text);
    const std::vector<std::string> parts = split(text.substr(std::strlen(prefix)), ',');
    SocksAddress address;
    std::string::size_type at = 0;
    address.server = unbracketed(takeHost(parts[0], at));
    address.host = unbracketed(takeHost(parts[0], at));
    address.port = at <= parts[0].size() ? parts[0].substr(at) : std::string();
    if (!isPort(address.port))
        fail("bad port: " + text);
    for (size_t i = 1; i < parts.size(); ++i) {
        if (startsWith(parts[i], "socksport=") && isPort(parts[i].substr(10)))
            address.socksPort = parts[i].substr(10);
        else
            fail("unknown option \"" + parts[i] + "\"");
    }
    return address;
}

addrinfo* numericAddress(const std::string& host, const std::string& port, int family,
                         bool passive) {
    addrinfo hints = {};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    // The client passes numeric addresses only; nothing is ever looked up.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
    addrinfo* result = nullptr;
    if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &result) != 0)
        return nullptr;
    return result;
}

Socket listenOn(const ListenAddress& address) {
    addrinfo* info =
        numericAddress(address.bind, address.port, address.ip6 ? AF_INET6 : AF_INET, true);
    if (!info)
        fail("bad bind address: " + address.bind);
    const Socket s = ::socket(info->ai_family, info->ai_socktype, info->ai_protocol);
    if (s == noSocket)
        fail("socket failed");
#ifdef _WIN32
    // Windows's SO_REUSEADDR would let it take a port another program listens on; socat
    // does not do that elsewhere, so no such option here. Children get only what they are
    // handed.
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
#else
    if (address.reuseAddress) {
        const int on = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
#endif
    bool bound = ::bind(s, info->ai_addr, int(info->ai_addrlen)) == 0;
#ifdef _WIN32
    // Under wine, with several test programs at once, a port the client's probe had just found
    // free was seen refused for a moment: a second look, within a second, before giving up.
    for (int attempt = 0; !bound && ::WSAGetLastError() == WSAEADDRINUSE && attempt < 10;
         ++attempt) {
        ::Sleep(100);
        bound = ::bind(s, info->ai_addr, int(info->ai_addrlen)) == 0;
        if (bound)
            std::fprintf(stderr, "socat (test stand-in): port %s free after %d retries\n",
                         address.port.c_str(), attempt + 1);
    }
#endif
    if (!bound || ::listen(s, 16) != 0)
        fail("cannot listen on port " + address.port + " (error " + std::to_string(lastError()) +
             ")");
    ::freeaddrinfo(info);
    return s;
}

bool sendAll(Socket s, const char* data, size_t size) {
    while (size > 0) {
        const auto sent = ::send(s, data, int(size), 0);
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

bool receiveAll(Socket s, char* data, size_t size) {
    while (size > 0) {
        const auto got = ::recv(s, data, int(size), 0);
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

// Asks the SOCKS4A server for the host and port, as socat does: version 4, connect, the
// port, the address 0.0.0.1 that announces a host name, an empty user id, the name.
Socket connectThroughSocks(const SocksAddress& address) {
    addrinfo* info = numericAddress(address.server, address.socksPort, AF_UNSPEC, false);
    if (!info)
        fail("bad SOCKS server address: " + address.server);
    const Socket s = ::socket(info->ai_family, info->ai_socktype, info->ai_protocol);
    if (s == noSocket || ::connect(s, info->ai_addr, int(info->ai_addrlen)) != 0)
        fail("cannot connect to the SOCKS server " + address.server + ":" + address.socksPort);
    ::freeaddrinfo(info);
    const unsigned port = unsigned(std::strtoul(address.port.c_str(), nullptr, 10));
    std::string request{'\x04', '\x01', char(port >> 8), char(port & 0xFF), '\0', '\0', '\0',
                        '\x01', '\0'};
    request += address.host;
    request += '\0';
    char reply[8];
    if (!sendAll(s, request.data(), request.size()) || !receiveAll(s, reply, sizeof reply))
        fail("no answer from the SOCKS server");
    if (reply[1] != '\x5A')
        fail("SOCKS request refused");
    return s;
}

// Carries bytes both ways. When one side has ended its sending, the other is told so; the
// tunnel ends when both have, or half a second after the first did (socat's -t).
void carry(Socket a, Socket b) {
    bool aOpen = true;
    bool bOpen = true;
    std::chrono::steady_clock::time_point firstEnd;
    char buffer[16384];
    while (aOpen || bOpen) {
        if (aOpen != bOpen &&
            std::chrono::steady_clock::now() - firstEnd > std::chrono::milliseconds(500))
            break;
        fd_set readable;
        FD_ZERO(&readable);
        if (aOpen)
            FD_SET(a, &readable);
        if (bOpen)
            FD_SET(b, &readable);
        timeval wait = {0, 100 * 1000};
        const int ready = ::select(int((a > b ? a : b) + 1), &readable, nullptr, nullptr, &wait);
        if (ready < 0) {
#ifndef _WIN32
            if (errno == EINTR)
                continue;
#endif
            break;
        }
        for (int side = 0; side < 2; ++side) {
            const Socket from = side == 0 ? a : b;
            const Socket to = side == 0 ? b : a;
            bool& open = side == 0 ? aOpen : bOpen;
            if (!open || !FD_ISSET(from, &readable))
                continue;
            const auto got = ::recv(from, buffer, int(sizeof buffer), 0);
            if (got > 0 && sendAll(to, buffer, size_t(got)))
                continue;
            if (aOpen && bOpen)
                firstEnd = std::chrono::steady_clock::now();
            open = false;
            ::shutdown(to, shutWrite);
        }
    }
    closeSocket(a);
    closeSocket(b);
}

void serve(Socket connection, const SocksAddress& socks) {
    carry(connection, connectThroughSocks(socks));
}

bool ignoreStop() {
    const char* value = std::getenv("PELM_FAKE_SOCAT_IGNORE_STOP");
    return value && std::strcmp(value, "1") == 0;
}

#ifdef _WIN32

const wchar_t* const childVariable = L"PELM_FAKE_SOCAT_CONNECTION";

BOOL WINAPI ignoreControlEvent(DWORD) {
    return TRUE;
}

// A child is made with the parent's command line, so that it looks like socat's forked one,
// and the connection, duplicated for it, arrives through its standard input.
void startChild(Socket connection) {
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        fail("no pipe for a child");
    ::SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE errors = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), ::GetStdHandle(STD_ERROR_HANDLE),
                      ::GetCurrentProcess(), &errors, 0, TRUE, DUPLICATE_SAME_ACCESS);

    // Only these two handles are inherited, nothing else the parent holds.
    HANDLE handles[2] = {readEnd, errors};
    const DWORD handleCount = errors ? 2 : 1;
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    ::InitializeProcThreadAttributeList(list, 1, 0, &size);
    ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                handleCount * sizeof(HANDLE), nullptr, nullptr);
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = readEnd;
    startup.StartupInfo.hStdOutput = nullptr;
    startup.StartupInfo.hStdError = errors;
    startup.lpAttributeList = list;

    wchar_t program[MAX_PATH * 4];
    ::GetModuleFileNameW(nullptr, program, DWORD(std::size(program)));
    std::wstring commandLine = ::GetCommandLineW();
    PROCESS_INFORMATION child = {};
    ::SetEnvironmentVariableW(childVariable, L"1");
    // Started suspended: the connection is duplicated for its process id before it runs.
    const BOOL started = ::CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE,
                                          CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                          nullptr, &startup.StartupInfo, &child);
    ::SetEnvironmentVariableW(childVariable, nullptr);
    ::DeleteProcThreadAttributeList(list);
    ::CloseHandle(readEnd);
    if (errors)
        ::CloseHandle(errors);
    if (!started) {
        ::CloseHandle(writeEnd);
        closeSocket(connection);
        std::fprintf(stderr, "socat (test stand-in): cannot start a child\n");
        return;
    }
    WSAPROTOCOL_INFOW info = {};
    DWORD written = 0;
    if (::WSADuplicateSocketW(connection, child.dwProcessId, &info) != 0 ||
        !::WriteFile(writeEnd, &info, sizeof info, &written, nullptr)) {
        ::TerminateProcess(child.hProcess, 1);
    }
    ::CloseHandle(writeEnd);
    ::ResumeThread(child.hThread);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    closeSocket(connection);
}

// In a child: the connection its parent handed over.
Socket handedConnection() {
    WSAPROTOCOL_INFOW info = {};
    auto* bytes = reinterpret_cast<char*>(&info);
    DWORD got = 0;
    for (DWORD total = 0; total < sizeof info; total += got) {
        if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), bytes + total, sizeof info - total, &got,
                        nullptr) ||
            got == 0)
            fail("no connection handed over");
    }
    const Socket s =
        ::WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, 0);
    if (s == noSocket)
        fail("the connection handed over cannot be taken");
    return s;
}

#endif

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        fail("usage: socat TCP-LISTEN:<port>,<options> SOCKS4A:<server>:<host>:<port>,<options>");
    const ListenAddress listen = parseListen(argv[1]);
    const SocksAddress socks = parseSocks(argv[2]);
#ifdef _WIN32
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        fail("no sockets");
    if (ignoreStop())
        ::SetConsoleCtrlHandler(ignoreControlEvent, TRUE);
    if (::GetEnvironmentVariableW(childVariable, nullptr, 0) > 0) {
        serve(handedConnection(), socks);
        return 0;
    }
#else
    if (ignoreStop())
        std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGCHLD, SIG_IGN); // children are reaped by the system
#endif
    const Socket listener = listenOn(listen);
    for (;;) {
        const Socket connection = ::accept(listener, nullptr, nullptr);
        if (connection == noSocket) {
#ifndef _WIN32
            if (errno == EINTR)
                continue;
#endif
            fail("accept failed");
        }
        if (!listen.fork) {
            closeSocket(listener);
            serve(connection, socks);
            return 0;
        }
#ifdef _WIN32
        startChild(connection);
#else
        const pid_t child = ::fork();
        if (child == 0) {
            closeSocket(listener);
            serve(connection, socks);
            std::_Exit(0);
        }
        closeSocket(connection);
#endif
    }
}
