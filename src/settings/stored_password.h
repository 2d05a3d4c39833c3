// The form in which a user's password is remembered in the settings (section "Login").
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The stored form: for the character at position i (from 1), the two upper-case
// hexadecimal digits of (its Windows-1252 code - i); "abc" gives "606060", "é" gives "E8".
// The form holds only codes whose value minus their position is 16 to 255. A password with
// any other character (a control character, a blank from position 17 on, or a character
// without a Windows-1252 form) is not remembered: the result is "", the stored form of no
// password, and the password lives only in memory for the control's lifetime.
std::string EncodeStoredPassword(std::string_view password);

// The password (UTF-8) back from its stored form. A form that no password encodes to (odd length,
// a pair that is not hexadecimal, or a byte out of range) reads as no password, so that a
// damaged value leads to the login dialog rather than to a login with a wrong password.
std::string DecodeStoredPassword(std::string_view stored);

}  // namespace tarnwick
