// File names made from server or LOS data: a name must never lead a file out of its folder.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The name without path separators, the characters Windows forbids in names
// (\ / : * ? " < > |) and control characters; "." and ".." become "".
std::string SafeFileName(std::string_view name);

}  // namespace tarnwick
