// The text forms of stored settings.
#include "settings/setting_text.h"

#include <cmath>
#include <cstdlib>

#include "platform/settings_backend.h"
#include "support/ascii_text.h"
#include "support/control_error.h"

namespace tarnwick {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The length of the decimal number at the start of `text`: sign, digits with at most one
// point, and an exponent (E or D, the run time's double exponent) only when digits follow
// it. 0 when the mantissa holds no digit.
size_t NumberLength(std::string_view text) {
  size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  size_t digits = 0;
  while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
  }
  if (digits == 0) return 0;
  if (at < text.size() &&
      (text[at] == 'e' || text[at] == 'E' || text[at] == 'd' || text[at] == 'D')) {
    size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && IsDigit(text[exponent])) {
      while (exponent < text.size() && IsDigit(text[exponent])) ++exponent;
      at = exponent;
    }
  }
  return at;
}

// Converts a number NumberLength accepted; the exponent letter D becomes E for strtod.
double ToDouble(std::string_view number) {
  std::string text(number);
  for (char& c : text)
    if (c == 'd' || c == 'D') c = 'e';
  double value = std::strtod(text.c_str(), nullptr);
  if (std::isinf(value)) throw ControlError(kErrOverflow, "Overflow", kSettingsErrorSource);
  return value;
}

}  // namespace

std::string BooleanText(bool value) {
  return value ? "True" : "False";
}

bool BooleanFromText(std::string_view text) {
  text = TrimSpacesAndTabs(text);
  if (!text.empty()) {
    if (EqualNoCase(text, "true")) return true;
    if (EqualNoCase(text, "false")) return false;
    if (NumberLength(text) == text.size()) return ToDouble(text) != 0;
  }
  throw ControlError(kErrTypeMismatch, "Type mismatch", kSettingsErrorSource);
}

bool BooleanFromTextOr(std::string_view text, bool fallback) {
  try {
    return BooleanFromText(text);
  } catch (const ControlError&) {
    return fallback;
  }
}

double LeadingNumber(std::string_view text) {
  std::string packed;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') packed += c;
  size_t length = NumberLength(packed);
  return length == 0 ? 0.0 : ToDouble(std::string_view(packed).substr(0, length));
}

std::int16_t RoundToInteger16(double value) {
  double rounded = std::floor(value);
  double fraction = value - rounded;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
  if (!(rounded >= -32768.0 && rounded <= 32767.0))
    throw ControlError(kErrOverflow, "Overflow", kSettingsErrorSource);
  return static_cast<std::int16_t>(rounded);
}

}  // namespace tarnwick
