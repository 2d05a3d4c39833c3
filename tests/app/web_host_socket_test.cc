// The page's event stream over a WebSocket: the same events as the server-sent stream, the
// same guards (the page's own origin, the control's token), and the page's going shows at
// once as its socket closing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/web_host_fixture.h"
#include "testing/raw_connection.h"

namespace tarnwick::testing {
namespace {

// The protocol's example key and its accept answer.
constexpr const char* kKey = "dGhlIHNhbXBsZSBub25jZQ==";
constexpr const char* kAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

std::string Handshake(int port, const std::string& query, const std::string& origin) {
  std::string request = "GET /api/events?" + query +
                        " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: " +
                        kKey + "\r\nSec-WebSocket-Version: 13\r\n";
  if (!origin.empty()) request += "Origin: " + origin + "\r\n";
  return request + "\r\n";
}

class WebHostSocketTest : public WebHostTest {
 protected:
  std::string Own() const { return "http://127.0.0.1:" + std::to_string(host_.Port()); }
  std::string Query(const Page& page) const {
    return "instance=" + page.instance + "&token=" + page.token;
  }
};

TEST_F(WebHostSocketTest, APagesSocketCarriesItsEventsAndItsClosingLeavesTheControlIdle) {
  Page page = OpenControl();
  const auto grace = std::chrono::milliseconds(15000);
  {
    RawConnection socket(host_.Port());
    ASSERT_TRUE(socket.Send(Handshake(host_.Port(), Query(page), Own())));
    const std::string first = socket.Read("event: snapshot");
    EXPECT_TRUE(first.starts_with("HTTP/1.1 101")) << first;
    EXPECT_NE(first.find(std::string("Sec-WebSocket-Accept: ") + kAccept), std::string::npos);
    // The whole face first, in a text frame.
    EXPECT_NE(first.find("\r\n\r\n\x81"), std::string::npos) << first;
    const std::string face = first + socket.Read("lblRevision");
    EXPECT_NE(face.find("lblStatus"), std::string::npos);
    EXPECT_EQ(host_.Instances().UntilIdleClose(grace), std::nullopt)
        << "the page holds its control while its socket is open";

    // What the person does comes back as what changed.
    EXPECT_EQ(Command(page, {{"command", "event"},
                             {"type", "dblclick"},
                             {"form", "MainForm"},
                             {"control", "lblRevision"},
                             {"seq", 3}}),
              200);
    const std::string changed = socket.Read("Debug Mode");
    EXPECT_NE(changed.find("\"applied\":3"), std::string::npos) << changed;
    EXPECT_EQ(changed.find("lblStatus"), std::string::npos) << "only what changed: " << changed;
  }
  // The page has gone: its control is idle from now, and closes after the grace period.
  for (int i = 0; i < 3000 && !host_.Instances().UntilIdleClose(grace); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(host_.Instances().UntilIdleClose(grace), grace);
  idle_clock_.Advance(grace.count());
  EXPECT_EQ(host_.CloseIdle(), std::vector<std::string>{page.instance});
}

TEST_F(WebHostSocketTest, ASocketIsRefusedToOtherPagesAndWithoutTheToken) {
  Page page = OpenControl();
  std::string wrong = page.token;
  wrong[0] = wrong[0] == '0' ? '1' : '0';
  struct Case {
    const char* what;
    std::string query;
    std::string origin;
    const char* answer;
  };
  const Case cases[] = {
      {"another site's page", Query(page), "https://evil.example", "HTTP/1.1 403"},
      {"a wrong token", "instance=" + page.instance + "&token=" + wrong, Own(), "HTTP/1.1 403"},
      {"no token", "instance=" + page.instance, Own(), "HTTP/1.1 403"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawConnection socket(host_.Port());
    ASSERT_TRUE(socket.Send(Handshake(host_.Port(), c.query, c.origin)));
    const std::string answer = socket.Read("\r\n\r\n");
    EXPECT_TRUE(answer.starts_with(c.answer)) << answer;
  }
  // A page whose control is gone (the agent started again) is told so, and stops trying.
  RawConnection socket(host_.Port());
  ASSERT_TRUE(socket.Send(Handshake(host_.Port(), "instance=gone&token=x", Own())));
  const std::string gone = socket.Read("event: gone");
  EXPECT_TRUE(gone.starts_with("HTTP/1.1 101")) << gone;
  EXPECT_NE(gone.find("event: gone"), std::string::npos) << gone;
}

}  // namespace
}  // namespace tarnwick::testing
