// Turning the bytes of a received XML document into UTF-8, the way an XML parser detects
// their encoding: byte order mark, UTF-16 without a mark, the declared encoding, else UTF-8.
#include "support/xml_encoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "support/ascii_text.h"
#include "support/utf8_text.h"
#include "support/xml_document.h"

namespace tarnwick {
namespace {

// Upper half of windows-1252 from 0x80 to 0x9F; the rest of the code page is ISO-8859-1.
// The five unassigned bytes keep their C1 code points.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

enum class Encoding { kUtf8, kUtf16Le, kUtf16Be, kCp1252, kUnsupported };

// ASCII lower case, for encoding labels.
// The value of encoding="..." in a leading declaration of single-byte text, if any.
std::optional<std::string> DeclaredEncoding(std::string_view bytes) {
  if (!bytes.starts_with("<?xml")) return std::nullopt;
  const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return std::nullopt;
  at += 8;
  auto skip_blanks = [&] {
    while (at < declaration.size() &&
           std::string_view(" \t\r\n").find(declaration[at]) != std::string_view::npos) {
      ++at;
    }
  };
  skip_blanks();
  if (at >= declaration.size() || declaration[at] != '=') return std::nullopt;
  ++at;
  skip_blanks();
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) {
    return std::nullopt;
  }
  const size_t end = declaration.find(declaration[at], at + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(declaration.substr(at + 1, end - at - 1));
}

// Maps a declared encoding of single-byte text to a decoder. ISO-8859-1 and ASCII labels
// decode as windows-1252, as browsers do: servers that declare them send its quotes and
// euro sign. A UTF-16 label on bytes that are plainly not UTF-16 is read as UTF-8.
Encoding EncodingOfLabel(std::string_view label) {
  static constexpr std::string_view kUtf8Labels[] = {"utf-8",    "utf8",     "utf-16",
                                                     "utf-16le", "utf-16be", "unicode-1-1-utf-8"};
  static constexpr std::string_view kCp1252Labels[] = {
      "windows-1252", "cp1252", "x-cp1252", "iso-8859-1",     "iso8859-1", "iso_8859-1",
      "iso88591",     "latin1", "l1",       "cp819",          "ibm819",    "csisolatin1",
      "iso-ir-100",   "ascii",  "us-ascii", "iso_8859-1:1987"};
  const std::string lower = Lower(label);
  if (std::find(std::begin(kUtf8Labels), std::end(kUtf8Labels), lower) != std::end(kUtf8Labels)) {
    return Encoding::kUtf8;
  }
  if (std::find(std::begin(kCp1252Labels), std::end(kCp1252Labels), lower) !=
      std::end(kCp1252Labels)) {
    return Encoding::kCp1252;
  }
  return Encoding::kUnsupported;
}

// Detection in the order an XML parser applies it: byte order mark, the UTF-16 form of "<",
// then the declaration.
Encoding DetectEncoding(std::string_view& bytes) {
  if (bytes.starts_with(kUtf8Bom)) {
    bytes.remove_prefix(kUtf8Bom.size());
    return Encoding::kUtf8;
  }
  if (bytes.starts_with("\xFF\xFE")) {
    bytes.remove_prefix(2);
    return Encoding::kUtf16Le;
  }
  if (bytes.starts_with("\xFE\xFF")) {
    bytes.remove_prefix(2);
    return Encoding::kUtf16Be;
  }
  if (bytes.starts_with(std::string_view("<\0", 2))) return Encoding::kUtf16Le;
  if (bytes.starts_with(std::string_view("\0<", 2))) return Encoding::kUtf16Be;
  const std::optional<std::string> label = DeclaredEncoding(bytes);
  return label ? EncodingOfLabel(*label) : Encoding::kUtf8;
}

// UTF-16 without its byte order mark; surrogate pairs make one code point.
Decoded DecodeUtf16(std::string_view bytes, bool little_endian) {
  Decoded decoded;
  auto unit_at = [&](size_t i) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return little_endian ? static_cast<char16_t>(first | (second << 8))
                         : static_cast<char16_t>((first << 8) | second);
  };
  size_t i = 0;
  while (i + 1 < bytes.size()) {
    const char16_t unit = unit_at(i);
    i += 2;
    char32_t c = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < bytes.size() && unit_at(i) >= 0xDC00 &&
        unit_at(i) <= 0xDFFF) {
      c = 0x10000 + ((unit - 0xD800) << 10) + (unit_at(i) - 0xDC00);
      i += 2;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // A lone surrogate: the checks that follow reject it at this place.
      decoded.text += '\0';
      return decoded;
    }
    AppendUtf8(decoded.text, c);
  }
  // An odd byte at the end is half a character.
  if (i < bytes.size()) decoded.text += '\0';
  return decoded;
}

// One code point per byte.
Decoded DecodeCp1252(std::string_view bytes) {
  Decoded decoded;
  decoded.text.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    AppendUtf8(decoded.text, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
  }
  return decoded;
}

}  // namespace

std::optional<std::string_view> AsUtf8Xml(std::string_view bytes) {
  if (DetectEncoding(bytes) == Encoding::kUtf8) return bytes;
  return std::nullopt;
}

Decoded DecodeXmlBytes(std::string_view bytes) {
  switch (DetectEncoding(bytes)) {
    case Encoding::kUtf8: {
      Decoded decoded;
      decoded.text = bytes;
      return decoded;
    }
    case Encoding::kUtf16Le:
      return DecodeUtf16(bytes, true);
    case Encoding::kUtf16Be:
      return DecodeUtf16(bytes, false);
    case Encoding::kCp1252:
      return DecodeCp1252(bytes);
    case Encoding::kUnsupported:
      break;
  }
  return Decoded{"", false, kXmlErrUnsupportedEncoding,
                 "System does not support the specified encoding."};
}

}  // namespace tarnwick
