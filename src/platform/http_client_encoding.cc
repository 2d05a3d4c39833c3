// Percent-encoding and decoding of query strings and form bodies.
#include "platform/http_client_encoding.h"

#include "support/hex_digits.h"

namespace tarnwick {
namespace {

// The unreserved set of RFC 3986; every other byte, including '+', '&', '=', '%' and a blank, gets
// percent-encoded.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Working on the unsigned byte keeps c >> 4 and c & 0x0F within 0..15, even for bytes 0x80 and
    // up; for example '&' (0x26) becomes "%26".
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0x0F];
    }
  }
  return out;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A '+' is read as a blank, as form readers do. PercentEncode never writes a bare '+' (it
    // becomes %2B), so encoded text comes back unchanged.
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      // Both digits were checked above. "%41" gives 4*16+1 = 65, which is 'A', and i then skips
      // the two digits. A trailing "%4" fails the length test and is copied as it is.
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string EncodeForm(const std::vector<FormField>& fields) {
  std::string out;
  for (const FormField& field : fields) {
    // The '&' goes only between fields, so an empty list gives "" and a single field gives
    // "name=value".
    if (!out.empty()) out += '&';
    out += PercentEncode(field.name);
    out += '=';
    out += PercentEncode(field.value);
  }
  return out;
}

std::string WithQuery(std::string_view url, const std::vector<FormField>& fields) {
  // With no fields, the result still ends in "?".
  return std::string(url) + "?" + EncodeForm(fields);
}

std::vector<FormField> DecodeForm(std::string_view text) {
  std::vector<FormField> fields;
  while (!text.empty()) {
    const size_t amp = text.find('&');
    const std::string_view part = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    // Empty parts, as in "a=1&&b=2" or after a trailing "&", add no field.
    if (part.empty()) continue;
    const size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      fields.push_back({PercentDecode(part), ""});
    } else {
      fields.push_back({PercentDecode(part.substr(0, eq)), PercentDecode(part.substr(eq + 1))});
    }
  }
  return fields;
}

}  // namespace tarnwick
