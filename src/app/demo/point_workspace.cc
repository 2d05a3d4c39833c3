// Writing the demo's Point installation through the drive map.
#include "app/demo/point_workspace.h"

#include <filesystem>

#include "platform/file_primitives.h"
#include "platform/host_fs.h"

namespace tarnwick::demo {

namespace {

// Windows paths like these are resolved through the drive map, so the whole installation lands
// under whatever host folder drive C: is mapped to.
constexpr const char* kProgramDir = "C:\\POINT";
constexpr const char* kDataDir = "C:\\POINT\\DATA";

// The [Directories] Application entry names kProgramDir, which is where CheckPoint in the doctor
// looks for WINPOINT.EXE, so the two must agree.
constexpr const char* kWinpointIni =
    "[Directories]\r\nApplication=C:\\POINT\r\nTemplates=C:\\POINT\\TEMPLATES\r\n"
    "FOLDER0=C:\\POINT\\DATA\r\n\r\n[Program Version]\r\nVersion=5.3\r\n";
constexpr const char* kVendorFile =
    "[Interface]\r\nVendor=Tarnwick Credit Services\r\nBrowserBased=0\r\n";
constexpr const char* kVendorSettings =
    "[Interface]\r\nDocToLink=http://old.invalid/"
    "LINK.ASP\r\nOutputDataFile=C:\\OLD\\TELMARO.EXP\r\n"
    "ExeToLaunch=C:\\OLD\\LINK.EXE\r\nBrowserBased=0\r\n";
// Stands in for Point's import.exe: appends its command line to import.log beside it.
constexpr const char* kImportStandIn =
    "#!/bin/sh\n# Stands in for Point's import.exe: records its command line.\n"
    "printf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/import.log\"\n";

}  // namespace

std::string LayOutPointWorkspace(const HostFiles& files) {
  std::string program = kProgramDir;
  // Each folder ends with "\" and is made before any file is written into it; C:\windows comes
  // first because winpoint.ini goes there.
  for (const std::string& folder :
       {std::string("C:\\windows\\"), program + "\\", program + "\\INTRFACE\\CREDIT\\",
        program + "\\INTRFACE\\intsrvce\\", std::string(kDataDir) + "\\BORROWER\\"}) {
    EnsureDirectory(files, folder, true);
  }
  files.WriteFile("C:\\windows\\winpoint.ini", kWinpointIni);
  files.WriteFile(program + "\\WINPOINT.EXE", "MZ demo stand-in for Point\r\n");
  files.WriteFile(program + "\\import.exe", kImportStandIn);
  // ToHost gives nothing when the path's drive is not mapped, and then the execute bits are not
  // set; perm_options::add keeps the bits the file already has.
  if (auto host = files.ToHost(program + "\\import.exe")) {
    std::filesystem::permissions(*host,
                                 std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
  }
  // Both interface folders get the same vendor file and settings, so whichever folder the control
  // reads, it finds kDemoVendorFile there.
  for (const char* dir : {"\\INTRFACE\\CREDIT\\", "\\INTRFACE\\intsrvce\\"}) {
    files.WriteFile(program + dir + kDemoVendorFile, kVendorFile);
    files.WriteFile(program + dir + "kavronet.INI", kVendorSettings);
  }
  // The program folder is returned as a Windows path, not as its host path.
  return program;
}

}  // namespace tarnwick::demo
