// The one-page server: the page at its own address only, to this user's programs only.
#include "platform/page_server.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/other_user.h"

namespace tarnwick {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The port and path of a server's address.
std::pair<int, std::string> Split(const std::string& url) {
  // Drops the fixed prefix, which the test asserts the address has before splitting it.
  const std::string rest = url.substr(std::string("http://127.0.0.1:").size());
  const size_t slash = rest.find('/');
  // The port is the digits before the first slash; the path keeps its leading slash.
  return {std::stoi(rest.substr(0, slash)), rest.substr(slash)};
}

// Sends one request; the whole answer ("" when the connection closed without one).
std::string Fetch(int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // MSG_NOSIGNAL turns a write to a connection the server already closed into an error rather
    // than a SIGPIPE that would end the test.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char chunk[4096];
    // Reads until the server closes the connection or recv fails, so the answer is whole only once
    // the server closes after replying.
    for (ssize_t got; (got = recv(fd, chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, got);
  }
  close(fd);
  return answer;
}

TEST(OnePageServerTest, ThePageAtItsOwnAddressOnly) {
  // 200000 bytes is far more than one 4096-byte chunk, so the body must arrive over many reads.
  const std::string body(200000, 'r');
  OnePageServer server(body, "text/html");
  ASSERT_THAT(server.Url(), StartsWith("http://127.0.0.1:"));
  const auto [port, path] = Split(server.Url());
  // The path is "/", 32 characters, then "/page.html": 1 + 32 + 10 = 43.
  EXPECT_EQ(path.size(), std::string("/").size() + 32 + std::string("/page.html").size());

  const std::string page = Fetch(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_THAT(page, StartsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_EQ(page.substr(page.find("\r\n\r\n") + 4), body);
  // The root, the path with one extra character, an unrelated file and the path short by one
  // character must each get a 404.
  for (const std::string& other : {std::string("/"), path + "x", std::string("/etc/passwd"),
                                   path.substr(0, path.size() - 1)}) {
    SCOPED_TRACE(other);
    EXPECT_THAT(Fetch(port, "GET " + other + " HTTP/1.1\r\n\r\n"), StartsWith("HTTP/1.1 404"));
  }
  // Only the one good fetch counts as served; the 404 answers do not.
  EXPECT_EQ(server.Served(), 1);
  // Only GET and HEAD are answered with the page.
  EXPECT_THAT(Fetch(port, "POST " + path + " HTTP/1.1\r\n\r\n"), StartsWith("HTTP/1.1 404"));
}

TEST(OnePageServerTest, AnotherUserIsNotServed) {
  const std::optional<uid_t> other = testing::OtherUser();
  if (!other) GTEST_SKIP() << "needs root to connect as a second user; run as root";
  OnePageServer server("the report", "text/html");
  const auto [port, path] = Split(server.Url());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, because after giving up root the process could no longer change
    // it; exit code 3 makes the check below fail.
    if (setresgid(*other, *other, *other) != 0 || setresuid(*other, *other, *other) != 0) _exit(3);
    const std::string answer = Fetch(port, "GET " + path + " HTTP/1.1\r\n\r\n");
    // An empty answer means the connection closed without a reply, which is the success case here.
    _exit(answer.empty() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user was answered";
  EXPECT_EQ(server.Served(), 0);
}

}  // namespace
}  // namespace tarnwick
