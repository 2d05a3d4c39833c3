// Hexadecimal digits, as the percent-encoding and the stored password form write them.
#pragma once

namespace tarnwick {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// The value of a hexadecimal digit in either letter case; -1 for any other character.
constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace tarnwick
