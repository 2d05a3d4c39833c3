// Random tokens and their comparison.
#include "app/web/instance_token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace tarnwick::web {
namespace {

// The buffer holds 32 bytes, which caps `bytes`; the callers ask for 16 and 8. getrandom may fill
// less than asked or be interrupted, so the loop goes on until all bytes are in.
std::string RandomHex(std::size_t bytes) {
  std::array<unsigned char, 32> buffer{};
  std::size_t filled = 0;
  while (filled < bytes) {
    ssize_t got = getrandom(buffer.data() + filled, bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the kernel gave no random bytes for a control's token");
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes; ++i) {
    // Each byte becomes two digits, high half first: 0x3c becomes "3c", so 16 bytes make 32
    // characters.
    text += kDigits[buffer[i] >> 4];
    text += kDigits[buffer[i] & 0xF];
  }
  return text;
}

}  // namespace

std::string MakeInstanceToken() {
  return RandomHex(16);
}

std::string MakeInstanceId() {
  return RandomHex(8);
}

bool TokensEqual(std::string_view presented, std::string_view expected) {
  // The length of a token is no secret; its digits are.
  if (presented.size() != expected.size() || expected.empty()) return false;
  // The OR of every XOR stays zero only when each character matches, and the loop always runs the
  // full length without stopping at the first difference.
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned char>(presented[i] ^ expected[i]);
  }
  return difference == 0;
}

}  // namespace tarnwick::web
