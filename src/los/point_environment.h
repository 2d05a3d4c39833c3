// Where Point is installed on this workstation, found from its winpoint.ini.
#pragma once

#include <string>
#include <string_view>

#include "platform/host_fs.h"

namespace tarnwick {

struct PointEnvironment {
  bool PointInstalled = false;
  std::string PointImportExe{};    // Point's import.exe
  std::string PointCreditDir{};    // "…\INTRFACE\CREDIT\"
  std::string PointServiceDir{};   // "…\INTRFACE\intsrvce\"
  std::string PointBorrowerDir{};  // "…\BORROWER\"
  bool PointIs43 = false;          // version 4.3 or later: the "point43" interface
  std::string Refused{};           // why winpoint.ini was not read ("" when it was)
};

// Reads winpoint.ini in the Windows directory. A missing ini file, a missing WINPOINT.EXE
// or an empty credit folder is no error: PointInstalled is then false. A winpoint.ini that
// another user can change is not read: Refused says so.
PointEnvironment DiscoverPointEnvironment(const HostFiles& files,
                                          std::string_view windows_dir = hostfs::kWindowsDirectory);

}  // namespace tarnwick
