// Who is at the other end of a loopback TCP connection: the kernel's socket table names the
// user that owns the connecting socket, so a local server can serve only its own user.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <optional>

namespace tarnwick {

// The uid that owns the TCP socket whose local address is `peer` and whose remote address is
// `local` (the connecting end of a connection accepted at `local`); nullopt when the kernel
// lists no such socket (it has closed, or the addresses are of different families).
// The kernel is asked for that one socket (sock_diag); the socket table is read only where the
// kernel cannot be asked.
std::optional<uid_t> LoopbackPeerOwner(const sockaddr* peer, const sockaddr* local);

// What the kernel's sock_diag said of the one socket: `available` false when it could not be
// asked (no netlink, no sock_diag for TCP), else `owner` (nullopt: no such socket).
struct SocketDiagAnswer {
  bool available = false;
  std::optional<uid_t> owner;
};
SocketDiagAnswer SocketDiagOwner(const sockaddr* peer, const sockaddr* local);

}  // namespace tarnwick
