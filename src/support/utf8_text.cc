// Counting, cutting and writing UTF-8 by characters.
#include "support/utf8_text.h"

namespace tarnwick {
namespace {

// True for bytes of the form 10xxxxxx, which continue a sequence; every other byte starts a
// character, so counting those counts code points.
bool Continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (char byte : text) {
    if (!Continuation(byte)) ++count;
  }
  return count;
}

// Walks the lead bytes and returns the offset of the position-th one. In "aéb", where é takes two
// bytes, position 2 gives offset 3. A position at or past the character count gives text.size().
size_t Utf8Offset(std::string_view text, size_t position) {
  size_t offset = 0;
  for (size_t seen = 0; offset < text.size(); ++offset) {
    if (!Continuation(text[offset])) {
      if (seen == position) return offset;
      ++seen;
    }
  }
  return text.size();
}

std::string Utf8Prefix(std::string_view text, size_t count) {
  return std::string(text.substr(0, Utf8Offset(text, count)));
}

std::string Utf8Encode(int code_point) {
  std::string out;
  AppendUtf8(out, static_cast<char32_t>(code_point));
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Chooses one to four bytes by range; for example, U+20AC is below 0x10000 and gives E2 82 AC.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace tarnwick
