// Point discovery from winpoint.ini.
#include "los/point_environment.h"

#include "platform/file_primitives.h"
#include "platform/file_trust.h"
#include "settings/setting_text.h"

namespace tarnwick {

// A missing ini returns the defaults: PointInstalled false, every path empty and Refused empty.
PointEnvironment DiscoverPointEnvironment(const HostFiles& files, std::string_view windows_dir) {
  PointEnvironment point;
  std::string ini = std::string(windows_dir) + "\\winpoint.ini";
  if (!FileExists(files, ini)) return point;
  // When OtherUserControlOf gives a reason, no value is read from the ini, so PointInstalled stays
  // false and only Refused is set.
  if (auto why = OtherUserControlOf(files, ini)) {
    point.Refused = OtherUserControlMessage(ini, "read Point's folders from", *why);
    return point;
  }
  std::string application = GetIniValue(files, ini, "Directories", "Application", "");
  // When WINPOINT.EXE is not in the Application folder, the result has PointInstalled false and no
  // paths.
  if (!FileExists(files, application + "\\WINPOINT.EXE")) return point;

  point.PointInstalled = true;
  point.PointImportExe = application + "\\import.exe";
  // For example, version 5.3 takes the interface folders from Application, while 5.2 takes them
  // from Templates. Both are at least 4.3, so PointIs43 is true for either.
  double version = LeadingNumber(GetIniValue(files, ini, "Program Version", "Version", ""));
  // From 5.3 the interface folders sit under the program folder, before under the templates.
  std::string base =
      GetIniValue(files, ini, "Directories", version >= 5.3 ? "Application" : "Templates", "");
  point.PointCreditDir = base + "\\INTRFACE\\CREDIT\\";
  point.PointServiceDir = base + "\\INTRFACE\\intsrvce\\";
  point.PointBorrowerDir = GetIniValue(files, ini, "Directories", "FOLDER0", "") + "\\BORROWER\\";
  // An empty credit folder turns PointInstalled back off, but the paths found so far stay filled.
  if (files.List(point.PointCreditDir + "*.*").empty()) point.PointInstalled = false;
  point.PointIs43 = version >= 4.3;
  return point;
}

}  // namespace tarnwick
