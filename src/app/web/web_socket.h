// The WebSocket protocol's small parts, as pure functions: the handshake's accept key and
// the frames. The page's event stream travels over a WebSocket because browsers hold only a
// few HTTP connections per host open at once (six), and each page's stream would take one for
// good; WebSockets do not count against that bound.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::web {

// The Sec-WebSocket-Accept answer to a client's Sec-WebSocket-Key.
std::string WebSocketAccept(std::string_view key);

enum class WebSocketOpcode : uint8_t {
  kContinuation = 0x0,
  kText = 0x1,
  kBinary = 0x2,
  kClose = 0x8,
  kPing = 0x9,
  kPong = 0xA,
};

// A whole frame from the server (unmasked, final).
std::string WebSocketFrame(WebSocketOpcode opcode, std::string_view payload);

// One frame from a client, its payload unmasked.
struct WebSocketMessage {
  WebSocketOpcode opcode;
  std::string payload;
};

// Takes the first whole frame off the front of `buffer`: nullopt while it is not whole yet.
// Throws std::runtime_error for what no browser sends (an unmasked frame, a frame longer than
// `max_payload`): the connection ends.
std::optional<WebSocketMessage> TakeWebSocketFrame(std::string& buffer, size_t max_payload);

}  // namespace tarnwick::web
