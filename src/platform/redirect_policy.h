// Which redirects the HTTP client follows: none from https to anything else, none to another
// scheme than http or https, and for a request that carries a password none that leaves its
// scheme, host and port.
#pragma once

#include <optional>
#include <string>

namespace tarnwick {

// nullopt when the redirect from `from` to `to` (absolute addresses) may be followed, else
// why not, in words for the person's error message.
std::optional<std::string> RedirectRefusal(const std::string& from, const std::string& to,
                                           bool carries_password);

}  // namespace tarnwick
