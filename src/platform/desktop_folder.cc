// Finding the desktop folder in user-dirs.dirs: lines of the shell form
// XDG_DESKTOP_DIR="$HOME/Desktop" or XDG_DESKTOP_DIR="/absolute/path".
#include "platform/desktop_folder.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

// The folder a user-dirs.dirs line names for the desktop; nullopt for other lines.
std::optional<fs::path> DesktopLine(std::string line, const fs::path& home) {
  const std::string key = "XDG_DESKTOP_DIR=";
  size_t start = line.find_first_not_of(" \t");
  if (start == line.npos || line.compare(start, key.size(), key) != 0) return std::nullopt;
  std::string value = line.substr(start + key.size());
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
    value.pop_back();
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
  std::string text;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    text += value[i];
  }
  if (text == "$HOME") return home;
  if (text.starts_with("$HOME/")) return home / text.substr(6);
  if (text.starts_with('/')) return fs::path(text);
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> DesktopFolder(const EnvironmentLookup& environment) {
  const char* home_value = environment("HOME");
  if (!home_value || !*home_value) return std::nullopt;
  const fs::path home = home_value;
  const char* config = environment("XDG_CONFIG_HOME");
  const fs::path dirs =
      (config && *config ? fs::path(config) : home / ".config") / "user-dirs.dirs";
  std::ifstream in(dirs);
  std::optional<fs::path> desktop;
  for (std::string line; std::getline(in, line);) {
    // The last assignment wins, as when the shell reads the file.
    if (auto named = DesktopLine(line, home)) desktop = named;
  }
  return desktop ? desktop : home / "Desktop";
}

std::optional<fs::path> DesktopFolder() {
  return DesktopFolder([](const char* name) { return std::getenv(name); });
}

}  // namespace tarnwick
