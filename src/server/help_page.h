// The "Instructions and Help" link of the login and password dialogs.
#pragma once

#include <string_view>

#include "ui/host.h"

namespace tarnwick {

// Below the server's base URL.
inline constexpr const char* kHelpPagePath = "kavro3help/tarnwick/frame.html";

// Opens base_url & kHelpPagePath with the desktop's "open" action. A failure is ignored:
// the dialog stays usable without its help page.
void OpenHelpPage(Host& host, std::string_view base_url);

}  // namespace tarnwick
