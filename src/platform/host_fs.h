// The host file system seen through the drive map: Windows path strings are mapped to
// host folders at the moment of I/O, with Windows' case-insensitive names and wildcards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::hostfs {

// The host path of a Windows path ("C:\Point\BORROWER\x.brw") or of a host path ("/srv/x",
// used without case lookups, "\" read as "/"). Each existing component is found exactly, then
// without regard to case; the first missing component and those after it keep the spelling given.
// "." and ".." are folded and never climb above the drive's folder. nullopt for a relative path, a
// UNC path or an unmapped drive: such a path does not exist.
std::optional<std::filesystem::path> ToHost(std::string_view path);

bool IsFile(std::string_view path);
bool IsDirectory(std::string_view path);

// Windows name matching: "*" and "?" without regard to case; "*.*" matches every name,
// "name.*" also matches "name", and a pattern ending in "." matches names without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);

enum class EntryKind { kFiles, kDirectories, kAll };
// The names in a folder matching the last component of `pattern` ("C:\in\*.833"), sorted by
// name without regard to case so that "the first match" is stable. Empty when the folder is
// missing.
std::vector<std::string> List(std::string_view pattern, EntryKind kind = EntryKind::kFiles);

// Whole-file reads and writes. Reads give nullopt when the file is missing or unreadable.
// Writes replace the whole content through a temporary file and a rename, so a reader
// never sees half a file; they throw ControlError (75, "Path/File access error") naming
// the file when it cannot be written.
// Confines every later write inside `folder` (a Windows or host path: the install folder):
// once links are followed its real path must stay inside the folder's, or the write is
// refused with the file-access error. Links inside a drive folder are held to the drive
// already; this holds a host-path folder, which has no drive, and a folder inside a drive.
void ConfineWritesTo(std::string_view folder);
// The host path that a write of `path` goes to, once its drive's and the confined folders'
// rules allow it; throws the file-access ControlError otherwise (for writers of their own).
std::filesystem::path WritableHostPath(std::string_view path);

std::optional<std::string> ReadFile(std::string_view path);
void WriteFile(std::string_view path, std::string_view bytes);
// WriteFile for files that must survive a power cut once written (a report handed to the
// LOS is gone from the spool after): the bytes are flushed before the rename, the folder's
// entry after it.
void WriteFileDurably(std::string_view path, std::string_view bytes);
void AppendFile(std::string_view path, std::string_view bytes);
bool RemoveFile(std::string_view path);
// Gives a file a new name in one step; false when it is not there or the new name is taken
// (nothing is replaced).
bool RenameFileNoReplace(std::string_view from, std::string_view to);
bool MakeDirectory(std::string_view path);

// The Windows directory, without a trailing "\".
inline constexpr const char* kWindowsDirectory = "C:\\windows";

struct DriveInfo {
  bool ready = false;  // the mapped folder exists and is accessible
  std::string type;    // "Fixed", "Network", "CD-ROM", "RAM Disk", "Removable", "" if unmapped
};
DriveInfo GetDriveInfo(char letter);

// A new empty file named as Windows names temporary files: the first three characters of
// `prefix`, a hexadecimal number and ".TMP", in `folder`. Returns its Windows path, or ""
// when no file could be made.
std::string MakeTempFileName(std::string_view folder, std::string_view prefix = "UNK");

}  // namespace tarnwick::hostfs
