// Raw loopback connections for the web host's bound tests.
#include "testing/raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick::testing {

RawConnection::RawConnection(int port, bool ipv6) {
  fd_ = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  // 30-second send and receive limits make a stalled server fail the test instead of hanging it.
  // Expiry shows as EAGAIN or EWOULDBLOCK and sets timed_out_.
  timeval limit{30, 0};
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  int connected;
  if (ipv6) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(static_cast<uint16_t>(port));
    connected = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } else {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    connected = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  // After a failed connect fd_ is -1, so Send returns false and Read returns "".
  if (connected != 0) {
    close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) close(fd_);
}

bool RawConnection::Send(const std::string& bytes) {
  size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE.
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) timed_out_ = true;
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return fd_ >= 0;
}

std::string RawConnection::Read(const std::string& until) {
  std::string got;
  char buffer[4096];
  while (fd_ >= 0) {
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) timed_out_ = true;
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
    // With an empty until, reading goes on until the peer closes, a limit expires or an error
    // occurs. Otherwise reading stops at the first chunk after which until appears, and any bytes
    // past it stay in the result.
    if (!until.empty() && got.find(until) != std::string::npos) break;
  }
  return got;
}

bool ServesIpv6Loopback(int port) {
  // The temporary connection closes as soon as the check returns.
  return RawConnection(port, true).Connected();
}

}  // namespace tarnwick::testing
