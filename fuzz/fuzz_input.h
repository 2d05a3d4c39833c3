// What the fuzz targets share: the input as text, and the input cut into fields at 0x01
// bytes (a target that takes several values reads them so).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input's fields: the text between 0x01 bytes; missing fields are empty.
inline std::vector<std::string> Fields(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string> fields(count);
  std::string_view text = Text(data, size);
  for (size_t i = 0; i < count; ++i) {
    const size_t cut = i + 1 < count ? text.find('\x01') : std::string_view::npos;
    fields[i] = std::string(text.substr(0, cut));
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return fields;
}

// A broken promise between a writer and its reader: a finding.
inline void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace tarnwick::fuzz
