// Whole-folder removal with the read-only check done before anything is deleted.
#include "platform/folder_removal.h"

#include <filesystem>
#include <system_error>

#include "platform/drive_map.h"
#include "platform/host_fs.h"

namespace tarnwick::hostfs {
namespace fs = std::filesystem;

namespace {

bool ReadOnly(const fs::file_status& status) {
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

// The Windows spelling of an entry inside `folder` for messages.
std::string Shown(std::string_view folder, const fs::path& relative) {
  std::string text(folder);
  if (!text.empty() && text.back() != '\\' && text.back() != '/') text += '\\';
  std::string rest = relative.generic_string();
  if (text.front() != '/') {
    for (char& c : rest) {
      if (c == '/') c = '\\';
    }
  }
  return text + rest;
}

// The host root and every drive's own folder are never removed: that would empty a drive.
bool IsRoot(const fs::path& folder) {
  std::error_code ec;
  fs::path target = fs::weakly_canonical(folder, ec);
  if (ec || target == target.root_path()) return true;
  const auto map = DriveMap::Current();
  for (char letter : map->Letters()) {
    auto drive = map->FolderOf(letter);
    if (drive && fs::weakly_canonical(*drive, ec) == target && !ec) return true;
  }
  return false;
}

}  // namespace

FolderRemoval RemoveFolderTree(std::string_view path) {
  auto host = ToHost(path);
  std::error_code ec;
  if (!host || !fs::is_directory(fs::symlink_status(*host, ec))) {
    return {false, std::string(path) + " does not exist"};
  }
  if (IsRoot(*host)) return {false, std::string(path) + " is the root folder of a drive"};

  if (ReadOnly(fs::symlink_status(*host, ec))) return {false, std::string(path) + " is read-only"};
  for (auto it = fs::recursive_directory_iterator(*host, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    if (!fs::is_symlink(status) && ReadOnly(status)) {
      return {false, Shown(path, it->path().lexically_relative(*host)) + " is read-only"};
    }
  }
  if (ec) return {false, std::string(path) + ": " + ec.message()};

  fs::remove_all(*host, ec);
  if (ec) return {false, std::string(path) + ": " + ec.message()};
  return {true, ""};
}

}  // namespace tarnwick::hostfs
