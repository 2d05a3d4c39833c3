// Where the workstation's own settings are, which its administrator keeps for every user.
#pragma once

#include <filesystem>
#include <vector>

namespace tarnwick {

// tarnwick/ under each absolute folder of $XDG_CONFIG_DIRS (else /etc/xdg), the most
// important first.
std::vector<std::filesystem::path> SystemConfigFolders();

}  // namespace tarnwick
