// Windows paths shown with the host path beside them.
#include "platform/shown_path.h"

#include <optional>

#include "platform/host_fs.h"

namespace tarnwick {

std::string WithHostPath(std::string_view path) {
  std::string shown(path);
  std::optional<std::filesystem::path> host = hostfs::ToHost(path);
  if (!host || host->string() == shown) return shown;
  return shown + " (" + host->string() + ")";
}

}  // namespace tarnwick
