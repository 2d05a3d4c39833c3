// UTF-16 little-endian text, the form the registry editor writes its files in; the system
// itself keeps its strings in UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The UTF-16LE bytes (no byte-order mark) as UTF-8; nullopt when the byte count is odd or a
// surrogate is unpaired.
std::optional<std::string> Utf16LeToUtf8(std::string_view bytes);
// The UTF-8 text as UTF-16LE bytes; a malformed UTF-8 sequence becomes U+FFFD.
std::string Utf8ToUtf16Le(std::string_view utf8);

}  // namespace tarnwick
