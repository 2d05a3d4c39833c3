// Path, file, folder and profile primitives on Windows path strings.
#pragma once

#include <string>
#include <string_view>

#include "platform/host_fs.h"

namespace tarnwick {

// Text after the last "\" (every "/" read as "\"); the whole text when there is none.
std::string FileNameOf(std::string_view path);
// Text up to and including the last "\" ("" when none); texts of 2 characters or fewer as
// they are.
std::string DirectoryOf(std::string_view path);
// FileNameOf without its last "." and what follows; texts of 2 characters or fewer as they are.
std::string BaseNameOf(std::string_view path);
// A file (not a folder) whose name equals the path's file name without regard to case.
bool FileExists(const HostFiles& files, std::string_view path);
// The short form of a path: there are no 8.3 names here, so an existing path is its own
// short form and a missing one keeps its name after its folder's short form. "" when the
// folder is missing too. At most 255 characters.
std::string ShortPathOf(const HostFiles& files, std::string_view path);
// True when the folder exists or, with `create`, has been made level by level. Every level
// up to the last "\" is made; text after the last "\" is not a folder.
bool EnsureDirectory(const HostFiles& files, std::string_view path, bool create);

// One value of a private-profile (INI) file; `default_value` when the file, section or key
// is missing. At most 254 characters, as the 255-character buffer holds.
std::string GetIniValue(const HostFiles& files, std::string_view file, std::string_view section,
                        std::string_view key, std::string_view default_value);
// Writes one value, making the file or section as needed; True on success.
bool SetIniValue(const HostFiles& files, std::string_view file, std::string_view section,
                 std::string_view key, std::string_view value);

}  // namespace tarnwick
