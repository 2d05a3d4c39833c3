// Unscrambling and checking an order's card fields.
#include "app/sandbox/card_check.h"

#include <chrono>

#include "control/card_number.h"

namespace tarnwick::sandbox {
namespace {

// False for "", so an empty field is never taken as a number.
bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// Walks left to right. k starts at 10 and grows by each recovered position p (1 to 36), so the
// shift at position i depends on n, i and the plain symbols before it.
std::optional<std::string> UnscrambleCardText(std::string_view scrambled) {
  const long n = static_cast<long>(scrambled.size());
  std::string plain;
  long k = 10;
  for (long i = 1; i <= n; ++i) {
    const size_t at = kScrambleAlphabet.find(scrambled[i - 1]);
    if (at == std::string_view::npos) return std::nullopt;
    // The scramble put symbol ((n - i + 1) * k + p - 1) mod 36 + 1 here: solve for p in 1..36.
    const long shifted = (static_cast<long>(at) + 1 - (n - i + 1) * k) % 36;
    const long p = shifted <= 0 ? shifted + 36 : shifted;
    plain += kScrambleAlphabet[static_cast<size_t>(p - 1)];
    k += p;
  }
  return plain;
}

CardMonth CurrentCardMonth() {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day date{today};
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month()))};
}

std::string CardRefusal(std::string_view number, std::string_view expiry, std::string_view name,
                        CardMonth today) {
  if (!AllDigits(number) || !LuhnValid(number)) return "The credit card number is not valid.";
  if (expiry.size() != 4 || !AllDigits(expiry))
    return "The credit card's expiry date is not valid.";
  // "0326" reads as month 3 of 2026, and years always fall from 2000 to 2099.
  const int month = (expiry[0] - '0') * 10 + (expiry[1] - '0');
  const int year = 2000 + (expiry[2] - '0') * 10 + (expiry[3] - '0');
  if (month < 1 || month > 12) return "The credit card's expiry date is not valid.";
  // A card still pays during its expiry month itself.
  if (year < today.year || (year == today.year && month < today.month)) {
    return "The credit card has expired.";
  }
  // Also true for an empty name, since find_first_not_of on "" returns npos.
  if (name.find_first_not_of(' ') == std::string_view::npos) {
    return "The name on the credit card is missing.";
  }
  return "";
}

}  // namespace tarnwick::sandbox
