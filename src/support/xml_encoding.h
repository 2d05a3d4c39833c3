// Decoding of received XML bytes into the UTF-8 text the program works with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Received bytes turned into UTF-8, or the code and reason of a failure. Characters that
// cannot be decoded become NUL, so the character check finds them at their place.
struct Decoded {
  std::string text;
  bool ok = true;
  long code = 0;
  std::string reason;
};

// The received bytes as UTF-8 text without a byte order mark. ISO-8859-1 and ASCII labels
// read as windows-1252, as browsers read them.
Decoded DecodeXmlBytes(std::string_view bytes);
// The bytes themselves, without a byte order mark, when they are UTF-8 already: they need
// no decoding and no copy. nullopt when they must be decoded.
std::optional<std::string_view> AsUtf8Xml(std::string_view bytes);

}  // namespace tarnwick
