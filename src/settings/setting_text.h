// The text forms of stored settings: how Booleans and numbers are written and read back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

// "True" or "False", the form every Boolean is stored in.
std::string BooleanText(bool value);

// Reads a stored Boolean: "True" or "False" in any letter case, or a decimal number, zero
// meaning False; blanks around either are allowed. Anything else raises error 13
// "Type mismatch".
bool BooleanFromText(std::string_view text);
// The same, with `fallback` for a text that does not read as a Boolean.
bool BooleanFromTextOr(std::string_view text, bool fallback);

// The decimal number at the start of the text, read the way the run time's Val reads it:
// blanks, tabs and line feeds are skipped wherever they are, reading stops at the first
// character that cannot continue the number, and text with no number gives 0. A number
// too large for a double raises error 6 "Overflow".
double LeadingNumber(std::string_view text);

// Rounds to the nearest whole number, halves to the even one (2.5 gives 2, 3.5 gives 4).
// A result outside the 16-bit range raises error 6 "Overflow".
std::int16_t RoundToInteger16(double value);

}  // namespace tarnwick
