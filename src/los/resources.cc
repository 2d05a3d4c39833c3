// Looking up resources: the provider's override folder first, then the built-in table.
#include "los/resources.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "support/ascii_text.h"

namespace tarnwick {
namespace fs = std::filesystem;

namespace {

// Guards override_dir, which SetResourceOverrideDir writes and ResourceBytes and
// SampleTemplatesNote read.
std::mutex override_mutex;
fs::path override_dir;

// The file of that name in `folder`: spelled exactly, else the first in name order that
// matches without regard to case.
std::optional<fs::path> FindIn(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  std::vector<fs::path> matches;
  // A folder that cannot be listed yields no entries, so the lookup falls through to the built-in
  // table.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code type_ec;
    if (!entry.is_regular_file(type_ec)) continue;
    std::string file = entry.path().filename().string();
    // An exact spelling wins at once; otherwise the smallest case-insensitive match is taken, so
    // of "Kavro.IMP" and "kavro.imp" the first is chosen, upper-case letters sorting lower.
    if (file == name) return entry.path();
    if (EqualNoCase(file, name)) matches.push_back(entry.path());
  }
  if (matches.empty()) return std::nullopt;
  return *std::min_element(matches.begin(), matches.end());
}

std::optional<fs::path> FindOverride(const fs::path& folder, std::string_view name) {
  if (auto direct = FindIn(folder, name)) return direct;
  std::error_code ec;
  std::vector<fs::path> subfolders;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code type_ec;
    if (entry.is_directory(type_ec)) subfolders.push_back(entry.path());
  }
  // Subfolders are searched in sorted order and only one level deep; the first that holds the name
  // wins.
  std::sort(subfolders.begin(), subfolders.end());
  for (const auto& sub : subfolders) {
    if (auto found = FindIn(sub, name)) return found;
  }
  return std::nullopt;
}

std::optional<std::string> ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A read that fails midway gives nullopt rather than a partial copy.
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

}  // namespace

std::optional<std::string> ResourceBytes(std::string_view name) {
  fs::path folder;
  {
    // The path is copied under the lock and searched without it, so a SetResourceOverrideDir
    // during a search affects only later lookups.
    std::lock_guard lock(override_mutex);
    folder = override_dir;
  }
  if (!folder.empty()) {
    // An override that cannot be read leaves the built-in copy in force.
    if (auto path = FindOverride(folder, name)) {
      if (auto bytes = ReadHostFile(*path)) return bytes;
    }
  }
  // The built-in table is scanned in order with case ignored; the first entry whose name matches
  // is returned.
  for (size_t i = 0; i < kEmbeddedResourceCount; ++i) {
    const auto& resource = kEmbeddedResources[i];
    if (EqualNoCase(resource.name, name)) {
      return std::string(reinterpret_cast<const char*>(resource.bytes), resource.size);
    }
  }
  return std::nullopt;
}

std::optional<std::string> SampleTemplatesNote() {
  std::lock_guard lock(override_mutex);
  if (!override_dir.empty()) return std::nullopt;
  return "Point gets the built-in sample templates: no provider template package was given "
         "(--resources FOLDER). They are for trying the agent out; ask the provider for its "
         "template package before taking real orders.";
}

void SetResourceOverrideDir(fs::path folder) {
  std::lock_guard lock(override_mutex);
  override_dir = std::move(folder);
}

}  // namespace tarnwick
