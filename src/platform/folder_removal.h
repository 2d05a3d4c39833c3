// Removing a whole folder through the drive map, as Windows removes a folder when it is not
// told to force: a read-only entry anywhere inside stops it.
#pragma once

#include <string>
#include <string_view>

#include "platform/host_fs.h"

namespace tarnwick::hostfs {

struct FolderRemoval {
  bool removed = false;
  std::string reason;  // why not, for a person: "C:\Old\LOS.ini is read-only"
};

// Whether two folders (Windows or host paths, either may be missing) are one host folder or
// one lies inside the other, however they are reached: two drive letters mapped to one
// host folder, symbolic links, or bind mounts (compared by device and inode).
bool FoldersOverlap(const HostFiles& files, std::string_view a, std::string_view b);

// Removes the folder (a Windows or host path) with everything in it. Nothing is removed when
// the folder is missing, is the root of a drive or of the host, overlaps `keep` (when given),
// or holds a read-only file or folder (owner without write permission), so a refusal never
// leaves half a folder behind. Symbolic links inside are removed, never followed.
FolderRemoval RemoveFolderTree(const HostFiles& files, std::string_view path,
                               std::string_view keep = {});

}  // namespace tarnwick::hostfs
