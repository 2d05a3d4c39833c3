// Looking up the built-in page files.
#include "app/web/web_assets.h"

namespace tarnwick::web {
namespace {

// The content type by file name extension; the page uses a handful of kinds.
std::string_view ContentTypeOf(std::string_view name) {
  struct Kind {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr Kind kKinds[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
  };
  for (const Kind& kind : kKinds) {
    if (name.size() > kind.extension.size() && name.ends_with(kind.extension)) return kind.type;
  }
  return "application/octet-stream";
}

}  // namespace

std::optional<WebAsset> FindWebAsset(std::string_view name) {
  for (std::size_t i = 0; i < kWebAssetCount; ++i) {
    const EmbeddedResource& asset = kWebAssets[i];
    if (name != asset.name) continue;
    return WebAsset{{reinterpret_cast<const char*>(asset.bytes), asset.size}, ContentTypeOf(name)};
  }
  return std::nullopt;
}

}  // namespace tarnwick::web
