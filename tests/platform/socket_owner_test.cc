// The owner of a connecting loopback socket, over real sockets on both loopback families.
#include "platform/socket_owner.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "testing/other_user.h"

namespace tarnwick {
namespace {

// Closes the held descriptor when it leaves scope, so a failed assertion or an early return still
// releases its socket; -1 means nothing is held.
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
  // Zeroing the address also leaves the port at 0, so bind lets the kernel pick a free port.
  std::memset(&at, 0, sizeof at);
  // Set in both branches to the family's address size, then passed to getsockname, which reads the
  // bound address, port included, back into at.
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
  // A backlog of 4 is room enough for the one or two connections each test makes before accepting.
  if (listen(server.fd, 4) != 0) return false;
  return getsockname(server.fd, reinterpret_cast<sockaddr*>(&at), &size) == 0;
}

TEST(LoopbackPeerOwnerTest, FindsTheOwnerOfTheConnectingSocketOnly) {
  // A failure to listen on IPv6 skips that family quietly; the same failure on IPv4 fails the
  // test.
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
    // The connect completes against the listening socket's backlog before accept runs; the length
    // passed matches the family's address structure.
    ASSERT_EQ(connect(client.fd, local_address,
                      family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6)),
              0);
    sockaddr_storage peer;
    socklen_t peer_size = sizeof peer;
    // accept fills peer with the client's address, which carries the client's port on the loopback
    // address.
    accepted.fd = accept(server.fd, reinterpret_cast<sockaddr*>(&peer), &peer_size);
    ASSERT_GE(accepted.fd, 0);
    const auto* peer_address = reinterpret_cast<const sockaddr*>(&peer);

    // The connecting socket was opened by this process, so its owner is this process's uid.
    EXPECT_EQ(LoopbackPeerOwner(peer_address, local_address), getuid());

    // A peer the kernel does not list: another port on the same address.
    sockaddr_storage unknown = peer;
    auto* port = family == AF_INET ? &reinterpret_cast<sockaddr_in*>(&unknown)->sin_port
                                   : &reinterpret_cast<sockaddr_in6*>(&unknown)->sin6_port;
    *port = htons(static_cast<uint16_t>(ntohs(*port) ^ 0x4000));
    EXPECT_FALSE(LoopbackPeerOwner(reinterpret_cast<const sockaddr*>(&unknown), local_address));
  }
}

// The kernel is asked for the one socket by its addresses; a connection another user made
// is reported with that user's uid.
TEST(LoopbackPeerOwnerTest, TheKernelNamesAnotherUsersSocket) {
  Fd server;
  sockaddr_storage local;
  ASSERT_TRUE(Listen(AF_INET, server, local));
  const auto* local_address = reinterpret_cast<const sockaddr*>(&local);
  {
    // This scope closes the first client and its accepted socket before the second user's
    // connection is made.
    Fd client, accepted;
    client.fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(client.fd, local_address, sizeof(sockaddr_in)), 0);
    sockaddr_storage peer;
    socklen_t peer_size = sizeof peer;
    accepted.fd = accept(server.fd, reinterpret_cast<sockaddr*>(&peer), &peer_size);
    const SocketDiagAnswer answer =
        SocketDiagOwner(reinterpret_cast<const sockaddr*>(&peer), local_address);
    // GTEST_SKIP ends the whole test here, so the second-user part runs only where the kernel
    // answers sock_diag requests.
    if (!answer.available) GTEST_SKIP() << "this kernel answers no sock_diag requests";
    EXPECT_EQ(answer.owner, getuid());
  }

  const std::optional<uid_t> other = testing::OtherUser();
  // OtherUser is empty when no second uid can be used; the skip message names root as what is
  // needed.
  if (!other) GTEST_SKIP() << "needs root to connect as a second user; run as root";
  // The pipe holds the child's socket open: the child blocks reading hold[0] until the parent
  // closes hold[1].
  int hold[2];
  ASSERT_EQ(pipe(hold), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The second user's connection, held open until the parent is done.
    close(hold[1]);
    // The group is changed before the user because, once the uid is dropped, the process can no
    // longer change its gid; the exit codes 1 and 2 tell the two failures apart from the 0 the
    // parent expects.
    if (setresgid(*other, *other, *other) != 0 || setresuid(*other, *other, *other) != 0) _exit(1);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(fd, local_address, sizeof(sockaddr_in)) != 0) _exit(2);
    char byte;
    // Only an interrupted read is retried; data, end of file or any other error ends the wait.
    while (read(hold[0], &byte, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(hold[0]);
  Fd accepted;
  sockaddr_storage peer;
  socklen_t peer_size = sizeof peer;
  // accept blocks until the child's connect arrives, so the peer read here is the second user's
  // socket.
  accepted.fd = accept(server.fd, reinterpret_cast<sockaddr*>(&peer), &peer_size);
  ASSERT_GE(accepted.fd, 0);
  // Both the direct kernel query and LoopbackPeerOwner must report the second user's uid.
  EXPECT_EQ(SocketDiagOwner(reinterpret_cast<const sockaddr*>(&peer), local_address).owner, *other);
  EXPECT_EQ(LoopbackPeerOwner(reinterpret_cast<const sockaddr*>(&peer), local_address), *other);
  // Closing the write end gives the child's read end of file, so it exits with 0; waitpid then
  // reaps it and reads that status.
  close(hold[1]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace tarnwick
