// What the sandbox provider makes of the scrambled card fields of an order: the plain text
// back (each character's shift depends only on the characters before it) and whether the
// card can pay.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::sandbox {

// The plain text of a scrambled card field (upper-case, alphabet symbols only); nullopt when
// a character is not a symbol of the scramble's alphabet.
std::optional<std::string> UnscrambleCardText(std::string_view scrambled);

// A month of the calendar, for expiry checks.
struct CardMonth {
  int year = 0;   // four digits
  int month = 0;  // 1 to 12
};

// The current month of the sandbox's clock (UTC).
CardMonth CurrentCardMonth();

// Why the card fields (as unscrambled) cannot pay in the month today, or "" when they can:
// a number that is not all digits or fails the Luhn check, an expiry that is not MMYY with a
// month 01 to 12, a card whose last month (20YY) is over, a missing name.
std::string CardRefusal(std::string_view number, std::string_view expiry, std::string_view name,
                        CardMonth today);

}  // namespace tarnwick::sandbox
