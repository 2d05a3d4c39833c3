// The owner of a connecting socket, asked of the kernel by the connection's two addresses
// (sock_diag), which costs the same however many sockets the machine holds; the socket table
// under /proc is read only where the kernel offers no sock_diag.
#include "platform/socket_owner.h"

#include <fmt/format.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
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

// The socket table read line by line: its cost grows with the sockets of the machine.
std::optional<uid_t> TableOwner(const sockaddr* peer, const sockaddr* local) {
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

// The address and port of a socket address, in the kernel's request form.
void FillEnd(const sockaddr* address, __be16& port, __be32 (&words)[4]) {
  if (address->sa_family == AF_INET) {
    sockaddr_in in;
    std::memcpy(&in, address, sizeof in);
    port = in.sin_port;
    std::memcpy(&words[0], &in.sin_addr, sizeof in.sin_addr);
  } else {
    sockaddr_in6 in6;
    std::memcpy(&in6, address, sizeof in6);
    port = in6.sin6_port;
    std::memcpy(words, &in6.sin6_addr, sizeof in6.sin6_addr);
  }
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

SocketDiagAnswer SocketDiagOwner(const sockaddr* peer, const sockaddr* local) {
  SocketDiagAnswer answer;
  if (peer->sa_family != local->sa_family ||
      (peer->sa_family != AF_INET && peer->sa_family != AF_INET6)) {
    answer.available = true;
    return answer;
  }
  Descriptor socket_fd{socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)};
  if (socket_fd.fd < 0) return answer;

  // One exact look-up (no dump): the socket whose source is the peer and whose destination
  // is our listening address.
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.request.sdiag_family = static_cast<__u8>(peer->sa_family);
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0U;
  FillEnd(peer, message.request.id.idiag_sport, message.request.id.idiag_src);
  FillEnd(local, message.request.id.idiag_dport, message.request.id.idiag_dst);
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (sendto(socket_fd.fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
             sizeof kernel) != static_cast<ssize_t>(sizeof message)) {
    return answer;
  }
  alignas(nlmsghdr) char buffer[8192];
  ssize_t got;
  do {
    got = recv(socket_fd.fd, buffer, sizeof buffer, 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return answer;
  auto length = static_cast<unsigned>(got);
  for (auto* reply = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(reply, length);
       reply = NLMSG_NEXT(reply, length)) {
    if (reply->nlmsg_type == NLMSG_ERROR) {
      const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(reply));
      // No such socket: it has closed. Any other error: sock_diag is not to be had.
      answer.available = error->error == -ENOENT;
      return answer;
    }
    if (reply->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        reply->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
      const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply));
      answer.available = true;
      answer.owner = found->idiag_uid;
      return answer;
    }
  }
  return answer;
}

std::optional<uid_t> LoopbackPeerOwner(const sockaddr* peer, const sockaddr* local) {
  if (peer->sa_family != local->sa_family) return std::nullopt;
  const SocketDiagAnswer answer = SocketDiagOwner(peer, local);
  if (answer.available) return answer.owner;
  return TableOwner(peer, local);
}

}  // namespace tarnwick
