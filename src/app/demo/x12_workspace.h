// A sample X12 LOS for the demo, beside the Point installation: LOS.ini in the install
// folder naming its folders and programs, the export, import and scan folders, a prelink
// program that turns a file dropped into the scan folder into an .833 order, a postlink
// program that records each start, and a sample order to drop.
#pragma once

#include <string>

#include "platform/host_fs.h"

namespace tarnwick::demo {

// The LOS type the demo's LOS.ini names (the sandbox catalogue's X12 demonstration LOS).
inline constexpr const char* kDemoX12LosType = "X12DEMO";

// Lays the X12 LOS out on drive C: of the current drive map and writes LOS.ini into
// install_dir (a Windows path ending in "\"). Files already there are replaced. Returns the
// LOS's folder, a Windows path.
std::string LayOutX12Workspace(const HostFiles& files, const std::string& install_dir);

}  // namespace tarnwick::demo
