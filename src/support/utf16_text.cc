// Conversions between UTF-8 and UTF-16LE.
#include "support/utf16_text.h"

#include <cstdint>

#include "support/utf8_text.h"

namespace tarnwick {

namespace {

// Writes one 16-bit unit as two bytes, low byte first; callers pass only values below 0x10000, so
// the shift leaves just the high byte. For example, 0x20AC gives 0xAC and then 0x20.
void AppendUnit(std::string& out, std::uint32_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

// The next code point of `text` from `at`, advancing it; U+FFFD for a malformed sequence.
std::uint32_t NextCodePoint(std::string_view text, size_t& at) {
  constexpr std::uint32_t kReplacement = 0xFFFD;
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  std::uint32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07;
  } else {
    return kReplacement;
  }
  for (int i = 0; i < extra; ++i) {
    // On a truncated or broken sequence, `at` stays on the offending byte, so the next call starts
    // decoding there.
    if (at >= text.size()) return kReplacement;
    const auto next = static_cast<unsigned char>(text[at]);
    if ((next & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (next & 0x3F);
    ++at;
  }
  // Indexed by the count of continuation bytes. A smaller value is an overlong form: C0 80 decodes
  // to 0 with one extra byte, which is below 0x80 and so becomes U+FFFD.
  static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return kReplacement;
  }
  return cp;
}

}  // namespace

std::optional<std::string> Utf16LeToUtf8(std::string_view bytes) {
  // An odd count leaves half a unit, so the whole input is refused.
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() / 2);
  auto unit_at = [&](size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
  };
  for (size_t i = 0; i < bytes.size(); i += 2) {
    std::uint32_t unit = unit_at(i);
    // A low surrogate here has no high surrogate before it.
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // i + 3 is the last byte of the following unit; if that is past the end, the high surrogate
      // has no partner.
      if (i + 3 >= bytes.size()) return std::nullopt;
      const std::uint32_t low = unit_at(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(out, unit);
  }
  return out;
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() * 2);
  for (size_t at = 0; at < utf8.size();) {
    const std::uint32_t cp = NextCodePoint(utf8, at);
    if (cp >= 0x10000) {
      // For example, U+1F600 minus 0x10000 is 0xF600, which gives a high unit of 0xD800 + 0x3D =
      // 0xD83D and a low unit of 0xDC00 + 0x200 = 0xDE00.
      AppendUnit(out, 0xD800 + ((cp - 0x10000) >> 10));
      AppendUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      AppendUnit(out, cp);
    }
  }
  return out;
}

}  // namespace tarnwick
