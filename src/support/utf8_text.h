// Character positions in UTF-8 text: carets, selections and length limits count
// characters, not bytes.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The number of characters (code points) in the text.
size_t Utf8Length(std::string_view text);
// The byte offset of character `position` (clamped to the end).
size_t Utf8Offset(std::string_view text, size_t position);
// The first `count` characters.
std::string Utf8Prefix(std::string_view text, size_t count);
// One character as UTF-8.
std::string Utf8Encode(int code_point);
// Appends one character (a code point up to U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace tarnwick
