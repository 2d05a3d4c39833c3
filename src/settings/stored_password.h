// The form in which a user's password is remembered in the settings (section "Login").
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The stored form: for the byte at position i (from 1), the two upper-case hexadecimal
// digits of (byte - i); "abc" gives "606060". The form holds only bytes whose value minus
// their position is 16 to 255. A password with any other byte (a control character, or a
// blank from position 17 on) is not remembered: the result is "", the stored form of no
// password, and the password lives only in memory for the control's lifetime.
std::string EncodeStoredPassword(std::string_view password);

// The password back from its stored form. A form that no password encodes to (odd length,
// a pair that is not hexadecimal, or a byte out of range) reads as no password, so that a
// damaged value leads to the login dialog rather than to a login with a wrong password.
std::string DecodeStoredPassword(std::string_view stored);

}  // namespace tarnwick
