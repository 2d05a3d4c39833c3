// The secret each control instance hands to its own page: every API call of that page
// carries it, so no other page or process can drive the control.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::web {

// 128 random bits from the kernel, as 32 lower-case hexadecimal digits.
std::string MakeInstanceToken();
// 64 random bits as 16 hexadecimal digits: an instance's name in URLs.
std::string MakeInstanceId();

// Compares a presented token with the real one in time that does not depend on where they
// differ, so the token cannot be guessed digit by digit.
bool TokensEqual(std::string_view presented, std::string_view expected);

}  // namespace tarnwick::web
