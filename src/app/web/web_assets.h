// The face's web page (the files under web/face/), built into the binary, and the content
// type each is served with.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "los/resources.h"

namespace tarnwick {

// The table is generated at build time from web/.
extern const EmbeddedResource kWebAssets[];
extern const std::size_t kWebAssetCount;

namespace web {

struct WebAsset {
  std::string_view bytes;
  std::string_view content_type;
};

// The page file of that name, spelled exactly ("face.js"), or nullopt.
std::optional<WebAsset> FindWebAsset(std::string_view name);

}  // namespace web
}  // namespace tarnwick
