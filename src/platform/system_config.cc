// The workstation's settings folders, from the environment.
#include "platform/system_config.h"

#include <cstdlib>
#include <string_view>

namespace tarnwick {
namespace fs = std::filesystem;

std::vector<fs::path> SystemConfigFolders() {
  std::vector<fs::path> folders;
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string_view list = dirs != nullptr && *dirs != '\0' ? dirs : "/etc/xdg";
  while (!list.empty()) {
    const auto colon = list.find(':');
    const std::string_view dir = list.substr(0, colon);
    list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
    // A relative entry names no place of the workstation's: it is passed over.
    if (!dir.empty() && dir.front() == '/') folders.push_back(fs::path(dir) / "tarnwick");
  }
  return folders;
}

}  // namespace tarnwick
