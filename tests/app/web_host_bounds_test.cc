// What a client can make the web host hold is bounded: endless headers and bodies end their
// connection, many slow connections and streams do not starve the others, a file is never
// answered many times over, and other users' processes get nothing at all.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/web/web_assets.h"
#include "app/web_host_fixture.h"
#include "testing/raw_connection.h"

namespace tarnwick::testing {
namespace {

using Connections = std::vector<std::unique_ptr<RawConnection>>;

std::string RequestHead(const std::string& line, int port) {
  return line + "\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
}

// The status code of an answer, 0 when the connection ended without one.
int StatusOf(const std::string& answer) {
  if (!answer.starts_with("HTTP/1.")) return 0;
  return std::stoi(answer.substr(9, 3));
}

class WebHostBoundsTest : public WebHostTest {
 protected:
  // The agent still answers an ordinary request.
  void ExpectServing() {
    httplib::Result start = Get("/face/face.css");
    ASSERT_TRUE(start) << "the agent no longer answers";
    EXPECT_EQ(start->status, 200);
  }
};

TEST_F(WebHostBoundsTest, RequestsThatNeverEndAreCutOff) {
  struct Case {
    const char* name;
    std::string head;   // sent once
    std::string piece;  // then sent again and again, never finishing the request
  };
  const int port = host_.Port();
  const Case cases[] = {
      {"endless header lines", RequestHead("GET /face/face.js HTTP/1.1", port),
       "X-Fill: " + std::string(120, 'a') + "\r\n"},
      {"one endless header line",
       RequestHead("GET /face/face.js HTTP/1.1", port) + "X-Fill: ", std::string(1024, 'a')},
      {"a chunked body past the bound",
       RequestHead("POST /api/command HTTP/1.1", port) +
           "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n",
       "4000\r\n" + std::string(0x4000, ' ') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(port);
    ASSERT_TRUE(connection.Connected());
    bool open = connection.Send(c.head);
    // Up to 4 MB: far past every bound, far short of what a server that reads it all holds.
    for (int sent = 0; open && sent < (4 << 20); sent += static_cast<int>(c.piece.size())) {
      open = connection.Send(c.piece);
    }
    const std::string answer = connection.Read();
    EXPECT_FALSE(connection.TimedOut()) << "the server waited for the rest";
    const int status = StatusOf(answer);
    EXPECT_TRUE(status == 0 || status == 413 || status == 431 || status == 400) << answer;
  }
  ExpectServing();
}

TEST_F(WebHostBoundsTest, ABodyAnnouncedTooLargeIsRefusedBeforeItIsSent) {
  RawConnection connection(host_.Port());
  ASSERT_TRUE(connection.Connected());
  connection.Send(RequestHead("POST /api/command HTTP/1.1", host_.Port()) +
                  "Content-Type: application/json\r\nContent-Length: 300000000\r\n\r\n{");
  EXPECT_EQ(StatusOf(connection.Read("\r\n")), 413);
  ExpectServing();
}

TEST_F(WebHostBoundsTest, AFileIsAnsweredOnceWhateverRangesAreAsked) {
  std::optional<web::WebAsset> asset = web::FindWebAsset("face.js");
  ASSERT_TRUE(asset);
  std::string ranges = "bytes=0-";
  for (int i = 0; i < 200; ++i) ranges += ",0-";
  httplib::Result answer = Get("/face/face.js", {{"Range", ranges}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, std::string(asset->bytes));
}

TEST_F(WebHostBoundsTest, SlowClientsDoNotStarveTheOthers) {
  // More half-written requests than the agent once had threads, each its own connection.
  Connections slow;
  for (int i = 0; i < 80; ++i) {
    slow.push_back(std::make_unique<RawConnection>(host_.Port()));
    ASSERT_TRUE(slow.back()->Connected());
    ASSERT_TRUE(slow.back()->Send(RequestHead("GET /face/face.js HTTP/1.1", host_.Port())));
  }
  ExpectServing();
  Page page = OpenControl();
  EXPECT_EQ(Command(page, {{"command", "test-msgbox"}}), 200);
}

TEST_F(WebHostBoundsTest, AControlHasAFewEventStreamsAtMost) {
  Page page = OpenControl();
  const std::string request = RequestHead("GET /api/events?instance=" + page.instance +
                                              "&token=" + page.token + " HTTP/1.1",
                                          host_.Port()) +
                              "\r\n";
  Connections streams;
  std::vector<int> statuses;
  std::string first;
  for (int i = 0; i < 8; ++i) {
    streams.push_back(std::make_unique<RawConnection>(host_.Port()));
    ASSERT_TRUE(streams.back()->Send(request));
    const std::string answer = streams.back()->Read("\r\n");
    if (i == 0) first = answer;
    statuses.push_back(StatusOf(answer));
  }
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 429, 429, 429, 429}));
  // The streams that stand hold no thread: commands and pages are still answered.
  EXPECT_EQ(Command(page, {{"command", "test-msgbox"}}), 200);
  ExpectServing();
  // A stream that stands carries the news.
  const std::string news = first.find("event: snapshot") != std::string::npos
                               ? first
                               : streams.front()->Read("event: snapshot");
  EXPECT_NE(news.find("event: snapshot"), std::string::npos) << news;
}

TEST_F(WebHostBoundsTest, ProcessesOfAnotherUserGetNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can connect as another user here";
  const std::string request = RequestHead("GET /face/face.js HTTP/1.1", host_.Port()) + "\r\n";
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(host_.Port()));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As nobody, with system calls only (other threads of the parent may hold allocator
    // locks): connect, ask, and tell whether any answer came.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval limit{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(0);
    (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char answer[16];
    _exit(recv(fd, answer, sizeof answer, 0) > 0 ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "another user's process got an answer";
  ExpectServing();
}

TEST_F(WebHostBoundsTest, BothLoopbackAddressesAreTheAgentsOrLocalhostIsNotItsName) {
  httplib::Result page =
      Get("/face/face.css", {{"Host", "localhost:" + std::to_string(host_.Port())}});
  ASSERT_TRUE(page);
  if (ServesIpv6Loopback(host_.Port())) {
    EXPECT_EQ(page->status, 200);
    RawConnection ipv6(host_.Port(), true);
    ASSERT_TRUE(ipv6.Send(RequestHead("GET /face/face.css HTTP/1.1", host_.Port()) + "\r\n"));
    EXPECT_EQ(StatusOf(ipv6.Read("\r\n")), 200);
  } else {
    EXPECT_EQ(page->status, 421);
  }
}

}  // namespace
}  // namespace tarnwick::testing
