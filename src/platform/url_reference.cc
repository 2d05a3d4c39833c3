// Resolving a page's references on libcurl's reading of addresses.
#include "platform/url_reference.h"

#include <curl/curl.h>

#include <memory>

#include "support/ascii_text.h"

namespace tarnwick {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

}  // namespace

std::optional<std::string> ResolveWebReference(const std::string& base,
                                               std::string_view reference) {
  // Blanks are sent encoded, as a browser sends them.
  std::string text;
  for (char c : TrimWhitespace(reference))
    text += c == ' ' ? std::string("%20") : std::string(1, c);
  if (text.empty()) return std::nullopt;
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  // Set on top of the base, a relative reference resolves against it.
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  char* scheme = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return std::nullopt;
  const bool web = EqualNoCase(scheme, "http") || EqualNoCase(scheme, "https");
  curl_free(scheme);
  if (!web) return std::nullopt;
  char* whole = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &whole, 0) != CURLUE_OK) return std::nullopt;
  std::string resolved = whole;
  curl_free(whole);
  return resolved;
}

}  // namespace tarnwick
