// The WebSocket handshake key and frames the page's event stream travels in.
#include "app/web/web_socket.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarnwick::web {
namespace {

TEST(WebSocketTest, AcceptsTheKeyAsTheProtocolComputesIt) {
  // The protocol's own example.
  EXPECT_EQ(WebSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

// Each frame is a text frame, so only the length part of the header differs. Payloads up to 125
// bytes fit in the second byte, payloads from 126 to 65535 take a two-byte extended length, and
// larger ones take eight bytes. The cases sit on both sides of each boundary.
TEST(WebSocketTest, FramesCarryTheirLengthInAsFewBytesAsItTakes) {
  struct Case {
    size_t size;
    std::string header;
  };
  const Case cases[] = {
      {0, std::string("\x81\x00", 2)},
      {125, "\x81\x7d"},
      {126, std::string("\x81\x7e\x00\x7e", 4)},
      {65535, "\x81\x7e\xff\xff"},
      {65536, std::string("\x81\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string frame = WebSocketFrame(WebSocketOpcode::kText, std::string(c.size, 'x'));
    EXPECT_EQ(frame.substr(0, c.header.size()), c.header);
    // The header is followed by the payload alone, with no mask, as frames from the host to the
    // page carry none.
    EXPECT_EQ(frame.size(), c.header.size() + c.size);
  }
  EXPECT_EQ(WebSocketFrame(WebSocketOpcode::kClose, "\x03\xe8"), "\x88\x02\x03\xe8");
}

// A frame as a browser sends it: masked.
std::string ClientFrame(uint8_t first, const std::string& payload) {
  const std::string mask = "\x12\x34\x56\x78";
  std::string frame;
  frame.push_back(static_cast<char>(first));
  if (payload.size() < 126) {
    // The high bit marks the frame as masked, as every browser frame must be.
    frame.push_back(static_cast<char>(0x80 | payload.size()));
  } else {
    frame.push_back(static_cast<char>(0x80 | 126));
    frame.push_back(static_cast<char>(payload.size() >> 8));
    frame.push_back(static_cast<char>(payload.size() & 0xFF));
  }
  frame += mask;
  // Each payload byte is XORed with the masking key byte at its position modulo 4.
  for (size_t i = 0; i < payload.size(); ++i) frame.push_back(payload[i] ^ mask[i % 4]);
  return frame;
}

TEST(WebSocketTest, TakesWholeFramesFromThePageUnmaskedAndWaitsForPartOnes) {
  // The close frame is 8 bytes long. The 300-byte ping uses the two-byte length and is 308 bytes
  // long, so cutting 10 bytes leaves 298 of its bytes in the buffer.
  std::string buffer = ClientFrame(0x88, "\x03\xe8") + ClientFrame(0x89, std::string(300, 'p'));
  const std::string second_part = buffer.substr(buffer.size() - 10);
  buffer.resize(buffer.size() - 10);

  std::optional<WebSocketMessage> close = TakeWebSocketFrame(buffer, 4096);
  ASSERT_TRUE(close);
  EXPECT_EQ(close->opcode, WebSocketOpcode::kClose);
  EXPECT_EQ(close->payload, "\x03\xe8");
  // An incomplete frame yields nothing and leaves its bytes in the buffer for the next read.
  EXPECT_FALSE(TakeWebSocketFrame(buffer, 4096)) << "the ping is not whole yet";
  buffer += second_part;
  std::optional<WebSocketMessage> ping = TakeWebSocketFrame(buffer, 4096);
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->opcode, WebSocketOpcode::kPing);
  EXPECT_EQ(ping->payload, std::string(300, 'p'));
  // Each frame is removed from the front of the buffer as it is taken, so nothing is left over.
  EXPECT_TRUE(buffer.empty());
}

TEST(WebSocketTest, RefusesWhatNoBrowserSends) {
  // A frame built for the page carries no mask, and the host refuses it when it comes the other
  // way.
  std::string unmasked = WebSocketFrame(WebSocketOpcode::kText, "hello");
  EXPECT_THROW(TakeWebSocketFrame(unmasked, 4096), std::runtime_error);
  std::string too_long = ClientFrame(0x81, std::string(5000, 'x'));
  // A payload of 5000 bytes is over the 4096-byte limit passed in.
  EXPECT_THROW(TakeWebSocketFrame(too_long, 4096), std::runtime_error);
  // Its length alone is enough to refuse it.
  std::string announced = too_long.substr(0, 4);
  EXPECT_THROW(TakeWebSocketFrame(announced, 4096), std::runtime_error);
}

}  // namespace
}  // namespace tarnwick::web
