#pragma once

#include <QtGlobal>

#include <optional>

// Who listens on a local TCP port: the check that a port the remailer is sent to is held by
// a process of ours, not by someone who bound it after our own listener died.
namespace core {

// True when something listens on the TCP port (IPv4 or IPv6, any local address) and every
// such listening socket is held by a process of the process group (on Windows: by the
// process with that id or one it started). None where the system does not tell (no /proc
// with the kernel's socket tables, no TCP table).
std::optional<bool> portListenedByGroup(int port, qint64 groupId);

} // namespace core
