// The install directory: its default, the rule that turns a chosen drive into a folder, and
// the check that a drive may hold it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/host_fs.h"

namespace tarnwick {

class Host;

// The working folder when the user has chosen none.
inline constexpr const char* kDefaultInstallDir = "C:\\Program Files\\Tarnwick\\";
// The folder made on a chosen drive unless the user asks for its Program Files folder.
inline constexpr const char* kCustomInstallSubFolder = "\\TRNWK\\";

// How a drive letter's type and readiness are found; HostFiles::GetDriveInfo in the running
// control.
using DriveInfoLookup = std::function<hostfs::DriveInfo(char letter)>;

// The name of a drive type as the install dialog shows it: the type itself when it is one of
// "Removable", "Fixed", "Network", "CD-ROM", "RAM Disk", otherwise "Unknown".
std::string DriveTypeName(std::string_view type);
// Only fixed and network drives hold the install directory.
bool DriveTypeAccepted(std::string_view type);

// True for an existing, ready, fixed or network drive ("D:"). Otherwise says why in a
// critical message box and returns false.
bool ValidateDrive(Host& host, std::string_view drive, const DriveInfoLookup& drive_info);

// The install folder on a drive: the default folder when the drive is blank, the default
// folder moved to the drive when sub_folder is empty, else drive + sub_folder.
std::string DefaultInstallDir(std::string_view drive, std::string_view sub_folder);

}  // namespace tarnwick
