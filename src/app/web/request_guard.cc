// Host, Origin and embedding checks of the web host.
#include "app/web/request_guard.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "support/ascii_text.h"

namespace tarnwick::web {
namespace {

// An empty string is not all digits, so "host:" yields a malformed port.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// A host name or IPv4 address (letters, digits, "-" and "."), or an IPv6 address in
// brackets; nothing that could end a header value or a policy source.
bool PlausibleHost(std::string_view host) {
  if (host.empty()) return false;
  // Brackets need at least one character between them, and only hex digits, ':' and '.' inside, so
  // "[]" and "[::1%eth0]" fail.
  if (host.front() == '[') {
    return host.size() > 2 && host.back() == ']' &&
           std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
             return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
           });
  }
  // No ':' or '@' passes here, so an unsplit port or userinfo such as "user@host" makes the host
  // implausible.
  return std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
  });
}

// Splits "host[:port]"; the port is "" when absent, nullopt when malformed.
std::optional<std::pair<std::string, std::string>> SplitHostPort(std::string_view authority) {
  // A trailing ']' means a bracketed IPv6 address without a port: "[::1]" gives host "[::1]" and
  // port "".
  size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos || authority.back() == ']') {
    return std::pair{std::string(authority), std::string()};
  }
  std::string_view port = authority.substr(colon + 1);
  // Ports of one to five digits are accepted: "h:123456" and "h:x" are malformed.
  if (!AllDigits(port) || port.size() > 5) return std::nullopt;
  return std::pair{std::string(authority.substr(0, colon)), std::string(port)};
}

// The origin and what follows its authority.
std::optional<std::pair<std::string, std::string_view>> SplitOrigin(std::string_view url) {
  std::string lower = Lower(url.substr(0, std::min<size_t>(url.size(), 8)));
  std::string scheme;
  if (lower.starts_with("http://")) {
    scheme = "http";
  } else if (lower.starts_with("https://")) {
    scheme = "https";
  } else {
    return std::nullopt;
  }
  std::string_view rest = url.substr(scheme.size() + 3);
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  // Only the authority is lowered; the tail keeps its case.
  auto parts = SplitHostPort(Lower(authority));
  if (!parts || !PlausibleHost(parts->first)) return std::nullopt;
  auto [host, port] = *parts;
  // Browsers leave the scheme's own port out of an origin.
  if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) port.clear();
  std::string origin = scheme + "://" + host;
  if (!port.empty()) origin += ":" + std::to_string(std::stoi(port));
  return std::pair{origin, tail};
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

std::optional<std::string> OriginOf(std::string_view url) {
  auto split = SplitOrigin(url);
  if (!split) return std::nullopt;
  return split->first;
}

std::optional<std::string> ParseAllowedOrigin(std::string_view text) {
  auto split = SplitOrigin(text);
  if (!split || !(split->second.empty() || split->second == "/")) return std::nullopt;
  return split->first;
}

std::vector<std::string> OwnOrigins(int port, bool localhost) {
  std::vector<std::string> origins = {fmt::format("http://127.0.0.1:{}", port)};
  if (localhost) {
    origins.push_back(fmt::format("http://localhost:{}", port));
    origins.push_back(fmt::format("http://[::1]:{}", port));
  }
  return origins;
}

bool IsLocalHostHeader(std::string_view host, int port, bool localhost) {
  auto parts = SplitHostPort(Lower(host));
  if (!parts) return false;
  const auto& [name, given_port] = *parts;
  if (name != "127.0.0.1" && !(localhost && (name == "localhost" || name == "[::1]"))) {
    return false;
  }
  return given_port.empty() || given_port == std::to_string(port);
}

// An empty origin is accepted. Otherwise the origin must be exactly one of the server's own
// origins; allowed_origins is not consulted for posts.
bool PostOriginAllowed(std::string_view origin, int port, bool localhost) {
  if (origin.empty()) return true;
  auto parsed = OriginOf(origin);
  return parsed && Contains(OwnOrigins(port, localhost), *parsed);
}

// 'self' always comes first among the frame ancestors, with each allowed origin appended after a
// space. The other directives are fixed.
std::string ControlPagePolicy(const std::vector<std::string>& allowed_origins) {
  std::string ancestors = "'self'";
  for (const std::string& origin : allowed_origins) ancestors += " " + origin;
  return "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
         "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors " +
         ancestors;
}

// The fetch destination is compared case-insensitively against the framing destinations.
bool IsEmbedded(const PageRequest& request) {
  static const std::vector<std::string> kFrames = {"iframe", "frame", "embed", "object",
                                                   "fencedframe"};
  return Contains(kFrames, Lower(request.fetch_dest));
}

// nullopt means the request may proceed, and so does an empty fetch destination. Embedding needs a
// Referer whose origin is own or allowed. A document load passes when its fetch site is "none" or
// "same-origin", or its Referer is listed. Any other destination gets the last refusal.
std::optional<std::string> ControlPageRefusal(const PageRequest& request,
                                              const std::vector<std::string>& allowed_origins,
                                              int port, bool localhost) {
  const std::string dest = Lower(request.fetch_dest);
  if (dest.empty()) return std::nullopt;
  std::optional<std::string> from = OriginOf(request.referer);
  bool listed =
      from && (Contains(OwnOrigins(port, localhost), *from) || Contains(allowed_origins, *from));
  if (IsEmbedded(request)) {
    if (!from) {
      return std::string(
          "This control can be embedded only by a page whose address the browser passes on "
          "(its Referer).");
    }
    if (!listed) {
      return fmt::format(
          "The page at {} may not embed this control. Start the agent with --allow-origin {} "
          "to allow it.",
          *from, *from);
    }
    return std::nullopt;
  }
  if (dest == "document") {
    const std::string site = Lower(request.fetch_site);
    if (site == "none" || site == "same-origin" || listed) return std::nullopt;
    return fmt::format("The control cannot be opened from {}.",
                       from ? *from : std::string("another site"));
  }
  return std::string("The control page is a page to open, not a resource to fetch.");
}

}  // namespace tarnwick::web
