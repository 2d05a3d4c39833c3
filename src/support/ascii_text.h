// Letter case of the single-byte texts the system compares: names, codes, settings keys.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The text with A-Z turned into a-z.
std::string Lower(std::string_view text);
// Equal without regard to the case of A-Z.
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace tarnwick
