// The person's desktop folder, as the freedesktop user-dirs settings name it.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/settings_backend.h"

namespace tarnwick {

// XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs),
// else $HOME/Desktop; nullopt without a home. The folder need not exist yet.
std::optional<std::filesystem::path> DesktopFolder(const EnvironmentLookup& environment);
std::optional<std::filesystem::path> DesktopFolder();

}  // namespace tarnwick
