// Writes that survive a crash or a power cut: the bytes are flushed to the disk before the
// file takes its name, and the folder's entry is flushed after.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_claim.h"

namespace tarnwick {

// The temporary file of a replacing write: "<prefix><name>.<16 hex digits>.tmp" beside its
// target, made exclusively and never through a link, and locked (flock) for as long as it is
// open, so a live writer's file is told from one that a killed process left.
struct TempFile {
  int fd = -1;  // -1 when it could not be made; errno says why
  std::filesystem::path path;
};
// Makes the temporary file for `target` (with `mode` before the umask) after removing those of
// `target` that writers killed mid-write left behind.
TempFile CreateTempFor(const std::filesystem::path& target, std::string_view prefix, mode_t mode);
// The same without looking for abandoned files first (for a writer that swept the folder).
TempFile MakeTempFor(const std::filesystem::path& target, std::string_view prefix, mode_t mode);
// Removes the temporary files beside `target` (any prefix) that no live writer holds; with an
// empty file name in `target`, those of every file in its folder.
void RemoveAbandonedTemps(const std::filesystem::path& target);
// Removes `file` when it is a temporary file of that form that no live writer holds (for a
// writer listing the folder itself); true when it was one and is gone.
bool RemoveIfAbandoned(const std::filesystem::path& file);

// Files and folders flushed to the disk together. A folder is entered before files are
// written into it. On a local file system (ext2/3/4, XFS, Btrfs, F2FS, tmpfs) its files need no
// flush of their own: Sync flushes the whole file system once (syncfs), which costs about one
// fsync however many files were written, and reports any write-back error since the folder
// was entered. Elsewhere (network and removable file systems) each file is flushed as it is
// written (FlushesEachFile) and Sync flushes each folder entered.
class SyncGroup {
 public:
  SyncGroup() = default;
  ~SyncGroup();
  SyncGroup(const SyncGroup&) = delete;
  SyncGroup& operator=(const SyncGroup&) = delete;

  // Throws std::system_error naming the folder when it cannot be opened.
  void Enter(const std::filesystem::path& folder);
  // Whether a file written into the (entered) folder must be flushed by its writer.
  bool FlushesEachFile(const std::filesystem::path& folder) const;
  // Flushes what was written into the folders entered (and their entries). Throws
  // std::system_error naming a folder on failure.
  void Sync();

 private:
  struct FileSystem {
    int fd = -1;        // a folder on it, opened when it was first entered
    bool whole = true;  // flushed with one syncfs
    std::vector<std::filesystem::path> folders;
  };
  std::map<dev_t, FileSystem> file_systems_;
  std::map<std::filesystem::path, dev_t> folders_;
};

// Writes `bytes` to `path` through a new temporary file of a random name beside it (made
// exclusively, never through a link): write, fsync, rename, fsync of the folder.
// A reader sees the old file or the whole new one, never part of it. Throws
// std::system_error naming the file on failure.
void WriteFileDurably(const std::filesystem::path& path, std::string_view bytes);
// A file made by WriteNewFileDurably: its name, and the claim its writer holds on it.
struct NewFile {
  std::string name;
  FileClaim claim;
};
// Writes `bytes` to a new file in `folder` under the first of name(0), name(1), … that no file
// has: the bytes reach the disk before the file takes its name, and no file is ever replaced,
// so two writers never take one name. The writer holds the file claimed from the moment it
// can be seen. Throws std::system_error naming the folder on failure.
NewFile WriteNewFileDurably(const std::filesystem::path& folder, std::string_view bytes,
                            const std::function<std::string(unsigned attempt)>& name);
// WriteNewFileDurably for a file that `group` flushes (its folder entered already): the file
// has its name on return, and reaches the disk with the group's Sync.
NewFile WriteNewFile(const std::filesystem::path& folder, std::string_view bytes,
                     const std::function<std::string(unsigned attempt)>& name, SyncGroup& group);
// Appends `bytes` to `path` (made if missing) and flushes them to the disk.
void AppendDurably(const std::filesystem::path& path, std::string_view bytes);
// Flushes a folder's entries (new, renamed and removed names) to the disk.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace tarnwick
