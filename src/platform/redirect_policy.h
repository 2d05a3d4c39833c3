// Which redirects the HTTP client follows: none from https to anything else, none to another
// scheme than http or https, and for a request that carries a password none that leaves its
// scheme, host and port; none from a server elsewhere to this computer's own addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// nullopt when the redirect from `from` to `to` (absolute addresses) may be followed, else
// why not, in words for the person's error message.
std::optional<std::string> RedirectRefusal(const std::string& from, const std::string& to,
                                           bool carries_password);

// Whether a host (as libcurl gives it: lower case, IPv4 numbers in dotted form, IPv6 in
// brackets) names this computer: localhost, 127.0.0.0/8, ::1 and the unspecified addresses.
bool IsLoopbackHost(std::string_view host);

}  // namespace tarnwick
