// The link settings of a catalogue LOS: the folders and programs its own setup package
// records in LOS.ini in the install directory, and the values this program records there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

class HostFiles;
struct SessionIdentity;

// The file in the install directory, and its sections and keys. Per-LOS sections are the
// LOS type followed by a suffix: type "ABC" has "ABC Settings", "ABC Prelink" and so on.
inline constexpr const char* kLosIniFile = "LOS.ini";
inline constexpr const char* kCurrentLosSection = "Current LOS";
inline constexpr const char* kLosTypeKey = "LOSFILETYPE";
inline constexpr const char* kSettingsSuffix = " Settings";
inline constexpr const char* kPrelinkSuffix = " Prelink";
inline constexpr const char* kPostlinkSuffix = " Postlink";
inline constexpr const char* kSetupSuffix = " Setup";
inline constexpr const char* kInstallSuffix = " Install";
inline constexpr const char* kCommandKey = "Command1";
inline constexpr const char* kInstallDateKey = "Date";
inline constexpr const char* kTarnwickSettingsSection = "Tarnwick Settings";
inline constexpr const char* kPageUrlKey = "URL";

// The error of a scan folder that is not there.
inline constexpr long kErrScanPathInvalid = -1024;
// The title of the critical message box that shows a load's error.
inline constexpr const char* kLosLoadErrorTitle = "An error has occurred";

// The current LOS's folders (ending in "\") and programs (relative to the install
// directory); "" when absent. ExportFolder is also the Point export folder.
struct LosLinkSettings {
  std::string ExportFolder;     // where the LOS writes its order files
  std::string ImportFolder;     // where report files for the LOS are written
  std::string ScanPath;         // the folder watched for order files
  std::string ScanFile;         // name or pattern of the order file in ScanPath
  std::string PostlinkCommand;  // run after reports are written
  std::string SetupCommand;     // the LOS's own setup program
  std::string PrelinkCommand;   // run before an order is read (the converter)

  bool operator==(const LosLinkSettings&) const = default;
};

// install_dir + "LOS.ini".
std::string LosIniPath(std::string_view install_dir);
// "ABC" + " Settings".
std::string LosSection(std::string_view los_type, std::string_view suffix);

// What a load of the link settings came to.
struct LosSettingsLoad {
  // A configured postlink program or the prelink program is missing, or an error stopped
  // the load; callers set LosReady to the negation.
  bool incomplete = false;
  // The error that stopped the load, "Error N: <description> in <source>" (such as a missing
  // scan folder, error -1024), for the control to show in a critical message box titled
  // kLosLoadErrorTitle.
  std::optional<std::string> error;
};

// Reloads the settings of the LOS named by "Current LOS"/"LOSFILETYPE": makes the export
// and import folders, checks the scan folder and the postlink and prelink programs. No
// LOS.ini, or no LOS type in it, loads nothing and counts as complete. A load that stops
// early keeps what it had read.
LosSettingsLoad LoadLosSettings(const HostFiles& files, std::string_view install_dir,
                                LosLinkSettings& settings);

// Records the LOS type the user chose ("Current LOS"/"LOSFILETYPE") when it differs from
// the one there. False when LOS.ini cannot be written.
bool RecordLosType(const HostFiles& files, std::string_view install_dir, std::string_view los_type);

// The provider's page for the LOS's own programs: the server base URL +
// "TARNWICK/TARNWICK.ASP?P=" provider "&S=" subscriber "&U=" user, the values
// percent-encoded.
std::string LosPageUrl(const SessionIdentity& identity);
// Writes LosPageUrl to "Tarnwick Settings"/"URL". False when LOS.ini cannot be written.
bool RecordLosPageUrl(const HostFiles& files, std::string_view install_dir,
                      const SessionIdentity& identity);

// The release date of the installed setup package (type + " Install"/"Date"), "" if none.
std::string InstalledLosDate(const HostFiles& files, std::string_view install_dir,
                             std::string_view los_type);

}  // namespace tarnwick
