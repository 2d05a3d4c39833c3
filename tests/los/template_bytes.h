// Building Point template bytes in tests, record by record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::testing {

// One record: identifier (little-endian), length byte, text.
inline std::string Rec(uint16_t id, std::string_view text) {
  std::string bytes;
  bytes += static_cast<char>(id & 0xFF);
  bytes += static_cast<char>(id >> 8);
  bytes += static_cast<char>(text.size());
  bytes += text;
  return bytes;
}

inline const std::string kSection("\xFF\xFF", 2);
// The end marker with the zero padding the provider's templates carry.
inline const std::string kEnd("\xFF\xFF\0\0\0\0\0\0", 8);

}  // namespace tarnwick::testing
