// Writing the demo's X12 LOS through the drive map.
#include "app/demo/x12_workspace.h"

#include <filesystem>

#include "platform/file_primitives.h"
#include "platform/host_fs.h"
#include "settings/los_settings.h"

namespace tarnwick::demo {

namespace {

// kProgramsDir is relative: it is joined to install_dir, which must end with "\", and the same
// relative form is what LOS.ini records for the programs.
constexpr const char* kLosDir = "C:\\X12LOS";
constexpr const char* kProgramsDir = "X12DEMO\\";

// Moves every *.txt file of the scan folder into the export folder as an .833 order.
constexpr const char* kPrelink =
    "#!/bin/sh\n# The demo LOS's prelink converter: scan\\*.txt becomes export\\*.833.\n"
    "los=\"$(cd \"$(dirname \"$0\")/../../..\" && pwd)/X12LOS\"\n"
    "for f in \"$los\"/scan/*.txt; do\n"
    "  [ -f \"$f\" ] || continue\n"
    "  b=\"$(basename \"$f\" .txt)\"\n"
    "  mv \"$f\" \"$los/export/$b.tmp\" && mv \"$los/export/$b.tmp\" \"$los/export/$b.833\"\n"
    "done\n";
// Records each start with the report files it found.
constexpr const char* kPostlink =
    "#!/bin/sh\n# The demo LOS's postlink import: records its start and the report files.\n"
    "los=\"$(cd \"$(dirname \"$0\")/../../..\" && pwd)/X12LOS\"\n"
    "printf '%s postlink started: %s\\n' \"$(date '+%F %T')\" \"$(ls \"$los/import\" | tr "
    "'\\n' ' ')\" >> \"$los/postlink.log\"\n";

// An ISA header of the fixed length with "~" between elements and CR LF after each segment.
constexpr const char* kSampleOrder =
    "ISA~00~          ~00~          ~ZZ~X12DEMO        ~ZZ~PROVIDER       ~260101~1200~U~"
    "00401~000000001~0~T~:\r\n"
    "ST~833~0001\r\n"
    "BMG~00~DEMO ORDER\r\n"
    "REF~55~SINGLE\r\n"
    "LX~1\r\n"
    "IN1~1~01~SY~123456789\r\n"
    "IN2~02~JOHN\r\n"
    "IN2~05~SMITH\r\n"
    "SE~8~0001\r\n";

// Adds execute bits for owner, group and others to the file a Windows path names. It does nothing
// when the path's drive is not mapped, and std::filesystem::permissions throws if the change
// fails.
void MakeExecutable(const HostFiles& files, const std::string& path) {
  if (auto host = files.ToHost(path)) {
    std::filesystem::permissions(*host,
                                 std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
  }
}

}  // namespace

// The folders are made first, then the two scripts and the sample order, then LOS.ini; the scripts
// and LOS.ini go into install_dir, everything else under C:\X12LOS.
std::string LayOutX12Workspace(const HostFiles& files, const std::string& install_dir) {
  const std::string los = kLosDir;
  // install_dir itself comes first, because LOS.ini and the program folder go inside it.
  for (const std::string& folder : {install_dir, install_dir + kProgramsDir, los + "\\",
                                    los + "\\export\\", los + "\\import\\", los + "\\scan\\"}) {
    EnsureDirectory(files, folder, true);
  }
  // The command entries keep these paths relative to install_dir; CheckLosFolders in the doctor
  // joins the install folder and the prelink entry to find the program.
  const std::string prelink = std::string(kProgramsDir) + "prelink.sh";
  const std::string postlink = std::string(kProgramsDir) + "postlink.sh";
  // The prelink script moves each file to a .tmp name before renaming it to .833, so nothing
  // matching *.833 appears until the file is complete.
  files.WriteFile(install_dir + prelink, kPrelink);
  files.WriteFile(install_dir + postlink, kPostlink);
  // The execute bits can only be added once the files exist.
  MakeExecutable(files, install_dir + prelink);
  MakeExecutable(files, install_dir + postlink);
  // The sample order is left in the LOS folder, not in the scan folder. It is only picked up once
  // it is moved into scan, where the "Scan File" pattern *.txt matches it.
  files.WriteFile(los + "\\sample-order.txt", kSampleOrder);

  // The type names the LOS in the current-LOS section, and LosSection derives the names of its
  // settings, prelink and postlink sections from it.
  const std::string type = kDemoX12LosType;
  const std::string ini = LosIniPath(install_dir);
  SetIniValue(files, ini, kCurrentLosSection, kLosTypeKey, type);
  const std::string settings = LosSection(type, kSettingsSuffix);
  // These are the three keys the doctor checks. Scan Path must exist, and the export and import
  // folders are made by the agent; here all three are made above.
  SetIniValue(files, ini, settings, "PreLink Export Path", los + "\\export");
  SetIniValue(files, ini, settings, "PostLink Import Path", los + "\\import");
  SetIniValue(files, ini, settings, "Scan Path", los + "\\scan");
  SetIniValue(files, ini, settings, "Scan File", "*.txt");
  // Both commands are stored relative to install_dir, not as full Windows paths.
  SetIniValue(files, ini, LosSection(type, kPrelinkSuffix), kCommandKey, prelink);
  SetIniValue(files, ini, LosSection(type, kPostlinkSuffix), kCommandKey, postlink);
  // Returns the LOS folder as a Windows path.
  return los;
}

}  // namespace tarnwick::demo
