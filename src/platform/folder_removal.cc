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
bool IsRoot(const DriveMap& map, const fs::path& folder) {
  std::error_code ec;
  fs::path target = fs::weakly_canonical(folder, ec);
  if (ec || target == target.root_path()) return true;
  for (char letter : map.Letters()) {
    auto drive = map.FolderOf(letter);
    if (drive && fs::weakly_canonical(*drive, ec) == target && !ec) return true;
  }
  return false;
}

// Whether `inner` or one of the folders above it is the existing folder `outer`.
bool WithinOrSame(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  for (fs::path level = inner; !level.empty(); level = level.parent_path()) {
    if (fs::equivalent(level, outer, ec) && !ec) return true;
    if (level == level.parent_path()) break;
  }
  return false;
}

}  // namespace

bool FoldersOverlap(const HostFiles& files, std::string_view a, std::string_view b) {
  auto host_a = files.ToHost(a);
  auto host_b = files.ToHost(b);
  if (!host_a || !host_b) return false;
  // Links resolved as far as the paths exist; equivalence then catches bind mounts too.
  std::error_code ec;
  fs::path real_a = fs::weakly_canonical(*host_a, ec);
  if (ec) real_a = *host_a;
  fs::path real_b = fs::weakly_canonical(*host_b, ec);
  if (ec) real_b = *host_b;
  if (real_a.lexically_normal() == real_b.lexically_normal()) return true;
  return WithinOrSame(real_a, real_b) || WithinOrSame(real_b, real_a);
}

FolderRemoval RemoveFolderTree(const HostFiles& files, std::string_view path,
                               std::string_view keep) {
  auto host = files.ToHost(path);
  std::error_code ec;
  if (!host || !fs::is_directory(fs::symlink_status(*host, ec))) {
    return {false, std::string(path) + " does not exist"};
  }
  if (IsRoot(files.Drives(), *host))
    return {false, std::string(path) + " is the root folder of a drive"};
  if (!keep.empty() && FoldersOverlap(files, path, keep)) {
    return {false, std::string(path) + " and " + std::string(keep) +
                       " are one folder on this computer, or one holds the other"};
  }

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
