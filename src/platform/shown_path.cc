// Windows paths shown with the host path beside them.
#include "platform/shown_path.h"

#include <optional>

namespace tarnwick {

std::string WithHostPath(const HostFiles& files, std::string_view path) {
  std::string shown(path);
  std::optional<std::filesystem::path> host = files.ToHost(path);
  if (!host || host->string() == shown) return shown;
  return shown + " (" + host->string() + ")";
}

}  // namespace tarnwick
