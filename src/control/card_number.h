// The card fields as they leave the workstation: the Luhn check of the number, the expiry
// text and the scramble that hides both on the wire.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The symbols of the scramble; a symbol's position counts from 1, a character outside the
// alphabet has position 0.
inline constexpr std::string_view kScrambleAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";

// The text without every occurrence of piece ("-" out of a card number).
std::string RemoveAll(std::string_view text, std::string_view piece);

// The text padded on the left with pad to width characters; a longer text stays as it is.
std::string PadLeft(std::string_view text, size_t width, char pad);

// The Luhn mod-10 check of a card number (blanks around it trimmed): every character a digit,
// at least one, and from the right every second digit doubled (its digits summed above 9),
// the total a multiple of 10.
bool LuhnValid(std::string_view number);

// The expiry as MMYY: the month list's index (0 for January) and the last two characters of
// the year list's text.
std::string CardExpiryText(int month_index, std::string_view year_text);

// The scramble of a card number or expiry: upper-cased, then each character i (from 1) of n
// becomes symbol ((n - i + 1) * k + p - 1) mod 36 + 1 of the alphabet, p its own position and
// k 10 plus the positions of the characters before it. Same length, alphabet symbols only.
std::string ScrambleCardText(std::string_view text);

}  // namespace tarnwick
