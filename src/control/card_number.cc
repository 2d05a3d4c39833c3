// Luhn check, expiry text and scramble of the card fields.
#include "control/card_number.h"

namespace tarnwick {
namespace {

// Only the space character counts as a blank. A text of blanks alone gives an empty view, which
// LuhnValid then rejects.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The position counts from 1, so 'A' gives 1 and '0' gives 36. A character outside
// kScrambleAlphabet gives 0, which adds nothing to the running k in ScrambleCardText.
long AlphabetPosition(char c) {
  const size_t at = kScrambleAlphabet.find(c);
  return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string RemoveAll(std::string_view text, std::string_view piece) {
  // An empty piece would be found at every offset and the loop would never end, so the text comes
  // back unchanged.
  if (piece.empty()) return std::string(text);
  std::string out;
  for (size_t at = 0;;) {
    const size_t hit = text.find(piece, at);
    // When there is no further hit, hit is npos, so substr takes the whole rest of the text before
    // the return.
    out.append(text.substr(at, hit - at));
    if (hit == std::string_view::npos) return out;
    at = hit + piece.size();
  }
}

std::string PadLeft(std::string_view text, size_t width, char pad) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), pad);
  out.append(text);
  return out;
}

// Worked example: "79927398713" gives 42 from the undoubled digits and 28 from the doubled ones, a
// total of 70, so it is valid.
bool LuhnValid(std::string_view number) {
  number = Trim(number);
  if (number.empty()) return false;
  int total = 0;
  bool doubled = false;
  for (auto it = number.rbegin(); it != number.rend(); ++it) {
    if (*it < '0' || *it > '9') return false;
    int digit = *it - '0';
    // Subtracting 9 is the same as summing the two digits: 7 doubles to 14, and 14 - 9 = 5 = 1 +
    // 4.
    if (doubled) digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
    total += digit;
    doubled = !doubled;
  }
  return total % 10 == 0;
}

std::string CardExpiryText(int month_index, std::string_view year_text) {
  const std::string_view year =
      year_text.size() > 2 ? year_text.substr(year_text.size() - 2) : year_text;
  // The month is 1-based and padded to two characters, so index 8 gives "09" and index 11 gives
  // "12". A year text of two characters or fewer is used whole.
  return PadLeft(std::to_string(month_index + 1), 2, '0') + std::string(year);
}

std::string ScrambleCardText(std::string_view text) {
  const long n = static_cast<long>(text.size());
  std::string out;
  out.reserve(text.size());
  long k = 10;
  for (long i = 1; i <= n; ++i) {
    const long p = AlphabetPosition(Upper(text[i - 1]));
    // Traced for the one-character text "A": n = 1, i = 1, p = 1, k = 10, so m = 10 and the symbol
    // is 'K'. m is never negative, because k starts at 10 and p is never below 0.
    const long m = (n - i + 1) * k + p - 1;
    out += kScrambleAlphabet[static_cast<size_t>(m % 36)];
    // k keeps growing, so a change to an earlier character changes every symbol after it.
    k += p;
  }
  return out;
}

}  // namespace tarnwick
