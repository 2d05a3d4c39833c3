// The WebSocket handshake key and frames.
#include "app/web/web_socket.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace tarnwick::web {
namespace {

// The protocol's fixed suffix of the accept key.
constexpr std::string_view kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

}  // namespace

// The accept key is base64 of the SHA-1 of the client key followed by the fixed GUID; a 20-byte
// digest gives 4*((20+2)/3) = 28 characters, with one more byte for the terminating NUL
// EVP_EncodeBlock writes, which the resize drops.
std::string WebSocketAccept(std::string_view key) {
  const std::string text = std::string(key) + std::string(kAcceptGuid);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr) != 1) {
    throw std::runtime_error("SHA-1 is not available");
  }
  std::string encoded(4 * ((size + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest,
                                      static_cast<int>(size));
  encoded.resize(static_cast<size_t>(written));
  return encoded;
}

std::string WebSocketFrame(WebSocketOpcode opcode, std::string_view payload) {
  std::string frame;
  // The top bit marks the frame final and the low nibble is the opcode, so a text frame starts
  // with 0x81.
  frame.push_back(static_cast<char>(0x80 | static_cast<uint8_t>(opcode)));
  const uint64_t size = payload.size();
  // Server frames are never masked; a length under 126 sits in the second byte, up to 65535 it
  // follows 126 in two big-endian bytes (300 gives 7E 01 2C), and beyond that it follows 127 in
  // eight bytes.
  if (size < 126) {
    frame.push_back(static_cast<char>(size));
  } else if (size <= 0xFFFF) {
    frame.push_back(static_cast<char>(126));
    for (int shift = 8; shift >= 0; shift -= 8) frame.push_back(static_cast<char>(size >> shift));
  } else {
    frame.push_back(static_cast<char>(127));
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>(size >> shift));
  }
  frame.append(payload);
  return frame;
}

std::optional<WebSocketMessage> TakeWebSocketFrame(std::string& buffer, size_t max_payload) {
  auto byte = [&](size_t at) { return static_cast<uint8_t>(buffer[at]); };
  if (buffer.size() < 2) return std::nullopt;
  if ((byte(1) & 0x80) == 0) throw std::runtime_error("an unmasked frame from the page");
  uint64_t size = byte(1) & 0x7F;
  size_t at = 2;
  if (size >= 126) {
    const size_t length_bytes = size == 126 ? 2 : 8;
    // Any extended length is read big-endian once all its bytes have arrived.
    if (buffer.size() < at + length_bytes) return std::nullopt;
    size = 0;
    for (size_t i = 0; i < length_bytes; ++i) size = (size << 8) | byte(at + i);
    at += length_bytes;
  }
  // The bound is checked before waiting for the payload, so a huge frame is refused without being
  // buffered.
  if (size > max_payload) throw std::runtime_error("a frame too long from the page");
  // Four masking-key bytes lie between the length and the payload.
  if (buffer.size() < at + 4 + size) return std::nullopt;
  const size_t mask = at;
  at += 4;
  WebSocketMessage message{static_cast<WebSocketOpcode>(byte(0) & 0x0F), buffer.substr(at, size)};
  for (size_t i = 0; i < message.payload.size(); ++i) {
    // Each payload byte is unmasked by XOR with key byte i % 4.
    message.payload[i] = static_cast<char>(message.payload[i] ^ buffer[mask + i % 4]);
  }
  // Only this frame's bytes leave the buffer; any bytes of the next frame stay for the following
  // call.
  buffer.erase(0, at + size);
  return message;
}

}  // namespace tarnwick::web
