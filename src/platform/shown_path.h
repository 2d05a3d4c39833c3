// A Windows path as the person is shown it. The system names its files in Windows paths
// ("C:\Tarnwick.reg"); on Linux the person finds them in the host folder the drive stands
// for, so messages and the console give both.
#pragma once

#include <string>
#include <string_view>

#include "platform/host_fs.h"

namespace tarnwick {

// "C:\Tarnwick.reg (/home/pat/.local/share/tarnwick/drive_c/Tarnwick.reg)"; a host path, or
// a path `files` does not place, as it is.
std::string WithHostPath(const HostFiles& files, std::string_view path);

}  // namespace tarnwick
