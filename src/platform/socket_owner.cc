// The owner of a connecting socket, read from /proc/net/tcp and /proc/net/tcp6.
#include "platform/socket_owner.h"

#include <fmt/format.h>
#include <netinet/in.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace tarnwick {
namespace {

// An address as the kernel's table writes it: the address as 32-bit words in the machine's
// order, each in upper-case hex, then ":" and the port in hex.
std::optional<std::string> TableAddress(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    sockaddr_in in;
    std::memcpy(&in, address, sizeof in);
    uint32_t word;
    std::memcpy(&word, &in.sin_addr, sizeof word);
    return fmt::format("{:08X}:{:04X}", word, ntohs(in.sin_port));
  }
  if (address->sa_family == AF_INET6) {
    sockaddr_in6 in6;
    std::memcpy(&in6, address, sizeof in6);
    std::string text;
    for (int i = 0; i < 4; ++i) {
      uint32_t word;
      std::memcpy(&word, reinterpret_cast<const char*>(&in6.sin6_addr) + 4 * i, sizeof word);
      text += fmt::format("{:08X}", word);
    }
    return text + fmt::format(":{:04X}", ntohs(in6.sin6_port));
  }
  return std::nullopt;
}

}  // namespace

std::optional<uid_t> LoopbackPeerOwner(const sockaddr* peer, const sockaddr* local) {
  if (peer->sa_family != local->sa_family) return std::nullopt;
  std::optional<std::string> want_local = TableAddress(peer);
  std::optional<std::string> want_remote = TableAddress(local);
  if (!want_local || !want_remote) return std::nullopt;
  std::ifstream table(peer->sa_family == AF_INET ? "/proc/net/tcp" : "/proc/net/tcp6");
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    // sl local_address rem_address st tx:rx tr:when retrnsmt uid …
    std::istringstream fields(line);
    std::string slot, local_address, remote_address, state, queues, timer, retransmits;
    long uid = -1;
    if (!(fields >> slot >> local_address >> remote_address >> state >> queues >> timer >>
          retransmits >> uid)) {
      continue;
    }
    if (local_address == *want_local && remote_address == *want_remote && uid >= 0) {
      return static_cast<uid_t>(uid);
    }
  }
  return std::nullopt;
}

}  // namespace tarnwick
