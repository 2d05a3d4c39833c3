// The redirect rules of the HTTP client, judged on libcurl's reading of the addresses.
#include "platform/redirect_policy.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <cctype>
#include <memory>
#include <string_view>

namespace tarnwick {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Scheme, host and port of an address (the port filled in from the scheme when not named);
// empty fields when the address cannot be taken apart.
struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const Origin&) const = default;
};

Origin OriginOf(const std::string& url) {
  Origin origin;
  std::unique_ptr<CURLU, UrlDeleter> parts(curl_url());
  if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return origin;
  }
  auto part = [&parts](CURLUPart which, unsigned flags) {
    std::string text;
    char* value = nullptr;
    if (curl_url_get(parts.get(), which, &value, flags) == CURLUE_OK) {
      text = value;
      curl_free(value);
    }
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  origin.scheme = part(CURLUPART_SCHEME, 0);
  origin.host = part(CURLUPART_HOST, 0);
  origin.port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  return origin;
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
  if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
  while (host.ends_with('.')) host.remove_suffix(1);
  if (host == "localhost" || host.ends_with(".localhost")) return true;
  const std::string text(host);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    const uint32_t address = ntohl(v4.s_addr);
    return (address >> 24) == 127 || address == 0;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    return IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_UNSPECIFIED(&v6) ||
           (IN6_IS_ADDR_V4MAPPED(&v6) &&
            (v6.s6_addr[12] == 127 || (v6.s6_addr[12] == 0 && v6.s6_addr[13] == 0 &&
                                       v6.s6_addr[14] == 0 && v6.s6_addr[15] == 0)));
  }
  return false;
}

std::optional<std::string> RedirectRefusal(const std::string& from, const std::string& to,
                                           bool carries_password) {
  const Origin source = OriginOf(from);
  const Origin target = OriginOf(to);
  if (target.scheme != "http" && target.scheme != "https") {
    return std::string("only http and https addresses are followed");
  }
  if (source.scheme == "https" && target.scheme != "https") {
    return std::string("an https exchange never continues unprotected");
  }
  // A server elsewhere cannot send the agent on to this computer's own services (the agent's
  // own page among them).
  if (IsLoopbackHost(target.host) && !IsLoopbackHost(source.host)) {
    return std::string("a server elsewhere never sends a request on to this computer");
  }
  if (carries_password && !(source == target)) {
    return std::string("a password goes only to the server it was meant for");
  }
  return std::nullopt;
}

}  // namespace tarnwick
