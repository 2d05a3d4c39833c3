// The owner of a connecting loopback socket, over real sockets on both loopback families.
#include "platform/socket_owner.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>

namespace tarnwick {
namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// A listening socket on the family's loopback address; false when the family is not there.
bool Listen(int family, Fd& server, sockaddr_storage& at) {
  server.fd = socket(family, SOCK_STREAM, 0);
  if (server.fd < 0) return false;
  std::memset(&at, 0, sizeof at);
  socklen_t size;
  if (family == AF_INET) {
    auto* in = reinterpret_cast<sockaddr_in*>(&at);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    size = sizeof *in;
  } else {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&at);
    in6->sin6_family = AF_INET6;
    in6->sin6_addr = in6addr_loopback;
    size = sizeof *in6;
  }
  if (bind(server.fd, reinterpret_cast<sockaddr*>(&at), size) != 0) return false;
  if (listen(server.fd, 4) != 0) return false;
  return getsockname(server.fd, reinterpret_cast<sockaddr*>(&at), &size) == 0;
}

TEST(LoopbackPeerOwnerTest, FindsTheOwnerOfTheConnectingSocketOnly) {
  for (int family : {AF_INET, AF_INET6}) {
    SCOPED_TRACE(family == AF_INET ? "127.0.0.1" : "::1");
    Fd server, client, accepted;
    sockaddr_storage local;
    if (!Listen(family, server, local)) {
      if (family == AF_INET6) continue;  // a machine without IPv6
      FAIL() << "cannot listen on 127.0.0.1";
    }
    const auto* local_address = reinterpret_cast<const sockaddr*>(&local);
    client.fd = socket(family, SOCK_STREAM, 0);
    ASSERT_EQ(connect(client.fd, local_address,
                      family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6)),
              0);
    sockaddr_storage peer;
    socklen_t peer_size = sizeof peer;
    accepted.fd = accept(server.fd, reinterpret_cast<sockaddr*>(&peer), &peer_size);
    ASSERT_GE(accepted.fd, 0);
    const auto* peer_address = reinterpret_cast<const sockaddr*>(&peer);

    EXPECT_EQ(LoopbackPeerOwner(peer_address, local_address), getuid());

    // A peer the kernel does not list: another port on the same address.
    sockaddr_storage unknown = peer;
    auto* port = family == AF_INET ? &reinterpret_cast<sockaddr_in*>(&unknown)->sin_port
                                   : &reinterpret_cast<sockaddr_in6*>(&unknown)->sin6_port;
    *port = htons(static_cast<uint16_t>(ntohs(*port) ^ 0x4000));
    EXPECT_FALSE(LoopbackPeerOwner(reinterpret_cast<const sockaddr*>(&unknown), local_address));
  }
}

}  // namespace
}  // namespace tarnwick
