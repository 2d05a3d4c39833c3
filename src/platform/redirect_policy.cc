// The redirect rules of the HTTP client, judged on libcurl's reading of the addresses.
#include "platform/redirect_policy.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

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
  if (carries_password && !(source == target)) {
    return std::string("a password goes only to the server it was meant for");
  }
  return std::nullopt;
}

}  // namespace tarnwick
