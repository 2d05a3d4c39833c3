// Listing the drive map for the file dialog.
#include "app/web/host_dialog_fs.h"

#include <algorithm>

#include "platform/drive_map.h"
#include "platform/host_fs.h"

namespace tarnwick::web {
namespace {

// Adds a backslash unless the folder already ends in one: "D:" becomes "D:\", "D:\" stays as it
// is, and "" becomes "\".
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace

std::vector<std::string> HostDialogFileSystem::Drives() const {
  std::vector<std::string> drives;
  // Each letter of the drive map becomes a root such as "E:\".
  for (char letter : files_.Drives().Letters()) drives.push_back(std::string(1, letter) + ":\\");
  // The system drive comes first, as the dialog starts there.
  auto c = std::find(drives.begin(), drives.end(), "C:\\");
  if (c != drives.end()) std::rotate(drives.begin(), c, c + 1);
  return drives;
}

std::vector<std::string> HostDialogFileSystem::Folders(const std::string& folder) const {
  std::vector<std::string> names =
      files_.List(WithSlash(folder) + "*", hostfs::EntryKind::kDirectories);
  // The listing's "." and ".." entries are dropped, so the dialog shows only real subfolders.
  std::erase_if(names, [](const std::string& name) { return name == "." || name == ".."; });
  return names;
}

std::vector<std::string> HostDialogFileSystem::Files(const std::string& folder,
                                                     const std::string& pattern) const {
  // The pattern is appended as given, e.g. "D:\docs" with "*.txt" lists "D:\docs\*.txt".
  return files_.List(WithSlash(folder) + pattern, hostfs::EntryKind::kFiles);
}

bool HostDialogFileSystem::IsFolder(const std::string& path) const {
  return files_.IsDirectory(path);
}

bool HostDialogFileSystem::IsFile(const std::string& path) const {
  return files_.IsFile(path);
}

}  // namespace tarnwick::web
