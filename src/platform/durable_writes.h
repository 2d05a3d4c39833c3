// Whole-file writes through the drive map that reach the disk as one group: many reports of
// one download cost about what one durable write does, and each folder is listed once for the
// group, not once per file.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/durable_file.h"
#include "platform/host_fs.h"

namespace tarnwick {

class DurableWrites {
 public:
  explicit DurableWrites(const HostFiles& files) : files_(files) {}

  // Replaces the file's content as HostFiles::WriteFile does (a reader sees the old file or
  // the whole new one), to reach the disk with Commit. Throws ControlError (75, "Path/File
  // access error") naming the file when it cannot be written.
  void Write(std::string_view path, std::string_view bytes);
  // Flushes every file written since the last Commit, and their folders' entries, to the
  // disk. Throws ControlError 75 naming a folder when that fails.
  void Commit();
  // The group's flush, for files written by other means into folders entered into it; they
  // reach the disk with the next Commit.
  SyncGroup& Group() {
    pending_ = true;
    return sync_;
  }

 private:
  // A folder written into: once a name missing as spelt was looked for, its names as listed
  // then, by their lower-case spelling (the first in order of each), kept up to date with the
  // names written since.
  struct Folder {
    bool listed = false;
    std::set<std::string> names;
    std::unordered_map<std::string, std::string> by_lower;
  };
  Folder& Enter(const std::filesystem::path& folder);
  // The name a Windows name stands for in the folder: itself when it is there as spelt, else
  // the first name equal to it without regard to case, else itself.
  std::string FindName(const std::filesystem::path& folder, Folder& listed, std::string name);

  const HostFiles& files_;
  std::map<std::filesystem::path, Folder> folders_;
  SyncGroup sync_;
  bool pending_ = false;  // written since the last Commit
};

}  // namespace tarnwick
