// Loading the link settings of a catalogue LOS from LOS.ini and recording the user's choice.
#include "settings/los_settings.h"

#include <fmt/format.h>

#include "platform/file_primitives.h"
#include "platform/file_trust.h"
#include "platform/http_client_encoding.h"
#include "settings/session_identity.h"
#include "support/control_error.h"

namespace tarnwick {

namespace {

// The project name, the source of the errors this load raises itself.
constexpr const char* kErrorSource = "Tarnwick";

}  // namespace

std::string LosIniPath(std::string_view install_dir) {
  return std::string(install_dir) + kLosIniFile;
}

std::string LosSection(std::string_view los_type, std::string_view suffix) {
  return std::string(los_type) + std::string(suffix);
}

LosSettingsLoad LoadLosSettings(const HostFiles& files, std::string_view install_dir,
                                LosLinkSettings& settings) {
  settings.ExportFolder.clear();
  settings.ImportFolder.clear();
  settings.PostlinkCommand.clear();
  settings.PrelinkCommand.clear();
  const std::string ini = LosIniPath(install_dir);
  try {
    if (!FileExists(files, ini)) return {};
    // The file names the programs the agent starts and the folders orders go to.
    RequireOwnFile(files, ini, "read the LOS settings from");
    const std::string type = GetIniValue(files, ini, kCurrentLosSection, kLosTypeKey, "");
    if (type.empty()) return {};
    auto read = [&](const char* suffix, const char* key) {
      return GetIniValue(files, ini, LosSection(type, suffix), key, "");
    };

    // The LOS expects its folders to be there; a missing one is made, not reported.
    settings.ExportFolder = read(kSettingsSuffix, "PreLink Export Path");
    EnsureDirectory(files, settings.ExportFolder, true);
    settings.ImportFolder = read(kSettingsSuffix, "PostLink Import Path");
    EnsureDirectory(files, settings.ImportFolder, true);

    // The scan folder is the LOS's own: making it would hide a wrong path.
    settings.ScanPath = read(kSettingsSuffix, "Scan Path");
    if (!EnsureDirectory(files, settings.ScanPath, false)) {
      throw ControlError(kErrScanPathInvalid,
                         "Scan/Prelink Import directory does not exist or the path is not valid",
                         kErrorSource);
    }
    settings.ScanFile = read(kSettingsSuffix, "Scan File");

    std::string install(install_dir);
    settings.PostlinkCommand = read(kPostlinkSuffix, kCommandKey);
    if (!settings.PostlinkCommand.empty() &&
        !FileExists(files, install + settings.PostlinkCommand)) {
      return {true, std::nullopt};
    }
    settings.SetupCommand = read(kSetupSuffix, kCommandKey);
    settings.PrelinkCommand = read(kPrelinkSuffix, kCommandKey);
    // Without its converter the LOS cannot hand over orders.
    if (!FileExists(files, install + settings.PrelinkCommand)) return {true, std::nullopt};
    return {};
  } catch (const ControlError& error) {
    return {true, fmt::format("Error {}: {} in {}", error.Number(), error.Description(),
                              error.Source().empty() ? kErrorSource : error.Source())};
  }
}

bool RecordLosType(const HostFiles& files, std::string_view install_dir,
                   std::string_view los_type) {
  const std::string ini = LosIniPath(install_dir);
  if (GetIniValue(files, ini, kCurrentLosSection, kLosTypeKey, "") == los_type) return true;
  return SetIniValue(files, ini, kCurrentLosSection, kLosTypeKey, los_type);
}

std::string LosPageUrl(const SessionIdentity& identity) {
  return WithQuery(
      identity.url + "TARNWICK/TARNWICK.ASP",
      {{"P", identity.provider_id}, {"S", identity.subscriber_id}, {"U", identity.user_id}});
}

bool RecordLosPageUrl(const HostFiles& files, std::string_view install_dir,
                      const SessionIdentity& identity) {
  return SetIniValue(files, LosIniPath(install_dir), kTarnwickSettingsSection, kPageUrlKey,
                     LosPageUrl(identity));
}

std::string InstalledLosDate(const HostFiles& files, std::string_view install_dir,
                             std::string_view los_type) {
  return GetIniValue(files, LosIniPath(install_dir), LosSection(los_type, kInstallSuffix),
                     kInstallDateKey, "");
}

}  // namespace tarnwick
