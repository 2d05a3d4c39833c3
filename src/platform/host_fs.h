// The host file system seen through the drive map: Windows path strings are mapped to
// host folders at the moment of I/O, with Windows' case-insensitive names and wildcards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive_map.h"

namespace tarnwick {
namespace hostfs {

// Windows name matching: "*" and "?" without regard to case; "*.*" matches every name,
// "name.*" also matches "name", and a pattern ending in "." matches names without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);

enum class EntryKind { kFiles, kDirectories, kAll };

// The Windows directory, without a trailing "\".
inline constexpr const char* kWindowsDirectory = "C:\\windows";

struct DriveInfo {
  bool ready = false;  // the mapped folder exists and is accessible
  std::string type;    // "Fixed", "Network", "CD-ROM", "RAM Disk", "Removable", "" if unmapped
};

}  // namespace hostfs

// The files of one drive map, and the folders writes through it are confined to. The
// workstation holds one over its drive map; each control holds a copy confined to its install
// folder as well.
class HostFiles {
 public:
  explicit HostFiles(DriveMap drives = {}) : drives_(std::move(drives)) {}

  const DriveMap& Drives() const { return drives_; }

  // The host path of a Windows path ("C:\Point\BORROWER\x.brw") or of a host path ("/srv/x",
  // used without case lookups, "\" read as "/"). Each existing component is found exactly,
  // then without regard to case; the first missing component and those after it keep the
  // spelling given. "." and ".." are folded and never climb above the drive's folder. nullopt
  // for a relative path, a UNC path or an unmapped drive: such a path does not exist.
  std::optional<std::filesystem::path> ToHost(std::string_view path) const;

  bool IsFile(std::string_view path) const;
  bool IsDirectory(std::string_view path) const;

  // The names in a folder matching the last component of `pattern` ("C:\in\*.833"), sorted
  // by name without regard to case so that "the first match" is stable. Empty when the folder
  // is missing.
  std::vector<std::string> List(std::string_view pattern,
                                hostfs::EntryKind kind = hostfs::EntryKind::kFiles) const;

  // Confines every later write through these files inside `folder` (a Windows or host path:
  // the install folder): once links are followed its real path must stay inside the
  // folder's, or the write is refused with the file-access error. Links inside a drive folder
  // are held to the drive already; this holds a host-path folder, which has no drive, and a
  // folder inside a drive.
  void ConfineWritesTo(std::string_view folder);
  // The host path that a write of `path` goes to, once its drive's and the confined folders'
  // rules allow it; throws the file-access ControlError otherwise (for writers of their own).
  std::filesystem::path WritableHostPath(std::string_view path) const;
  // The same check for `path` mapped already (to `host`, by a writer that found the file's
  // name in a listing of its own).
  void HoldWritable(std::string_view path, const std::filesystem::path& host) const;

  // Whole-file reads and writes. Reads give nullopt when the file is missing or unreadable.
  // Writes replace the whole content through a temporary file and a rename, so a reader
  // never sees half a file; they throw ControlError (75, "Path/File access error") naming
  // the file when it cannot be written.
  std::optional<std::string> ReadFile(std::string_view path) const;
  void WriteFile(std::string_view path, std::string_view bytes) const;
  // WriteFile for files that must survive a power cut once written (a report handed to the
  // LOS is gone from the spool after): the bytes are flushed before the rename, the folder's
  // entry after it.
  void WriteFileDurably(std::string_view path, std::string_view bytes) const;
  void AppendFile(std::string_view path, std::string_view bytes) const;
  bool RemoveFile(std::string_view path) const;
  // Gives a file a new name in one step; false when it is not there or the new name is taken
  // (nothing is replaced).
  bool RenameFileNoReplace(std::string_view from, std::string_view to) const;
  bool MakeDirectory(std::string_view path) const;

  hostfs::DriveInfo GetDriveInfo(char letter) const;

  // A new empty file named as Windows names temporary files: the first three characters of
  // `prefix`, a hexadecimal number and ".TMP", in `folder`. Returns its Windows path, or ""
  // when no file could be made.
  std::string MakeTempFileName(std::string_view folder, std::string_view prefix = "UNK") const;

 private:
  std::filesystem::path WritableHost(std::string_view path) const;
  void ReplaceFile(std::string_view path, std::string_view bytes, bool durable) const;

  DriveMap drives_;
  // The folders ConfineWritesTo named, as given (mapped at each write).
  std::vector<std::string> write_roots_;
};

}  // namespace tarnwick
