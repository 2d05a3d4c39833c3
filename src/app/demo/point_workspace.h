// A sample Point installation for the demo: winpoint.ini in C:\windows, the program folder
// with WINPOINT.EXE and an import.exe stand-in that records its command lines, the credit
// and service interface folders with a vendor's files, and the borrower folder.
#pragma once

#include <string>

#include "platform/host_fs.h"

namespace tarnwick::demo {

// Lays the installation out on drive C: of the current drive map (Point 5.3: the interface
// folders under the program folder). Files already there are replaced. Returns the
// program folder, a Windows path.
std::string LayOutPointWorkspace(const HostFiles& files);

// The vendor file the demo user chooses in the options.
inline constexpr const char* kDemoVendorFile = "kavronet.vnd";

}  // namespace tarnwick::demo
