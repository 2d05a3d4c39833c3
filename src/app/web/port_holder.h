// Which process listens on a loopback TCP port, from the kernel's socket table: said when
// the agent cannot have its port.
#pragma once

#include <string>

namespace tarnwick::web {

// "process 1234 (tarnwick)" for the listener of `port` that this user may see, "a process
// of another user" when the socket is there but its owner cannot be looked at, "" when no
// listening socket of that port is found.
std::string PortHolder(int port);

}  // namespace tarnwick::web
