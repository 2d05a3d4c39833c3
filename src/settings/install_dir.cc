// Drive checks and folder rules of the install directory.
#include "settings/install_dir.h"

#include <array>
#include <cctype>

#include "support/ascii_text.h"
#include "ui/host.h"

namespace tarnwick {

namespace {

struct DriveType {
  std::string_view name;
  bool accepted;
};

// The types a drive may report, with whether the install directory may live there.
constexpr std::array<DriveType, 5> kDriveTypes{{
    {"Removable", false},
    {"Fixed", true},
    {"Network", true},
    {"CD-ROM", false},
    {"RAM Disk", false},
}};

}  // namespace

std::string DriveTypeName(std::string_view type) {
  for (const DriveType& known : kDriveTypes) {
    if (known.name == type) return std::string(known.name);
  }
  return "Unknown";
}

bool DriveTypeAccepted(std::string_view type) {
  for (const DriveType& known : kDriveTypes) {
    if (known.name == type) return known.accepted;
  }
  return false;
}

bool ValidateDrive(Host& host, std::string_view drive, const DriveInfoLookup& drive_info) {
  // "D:" or a bare "D" names a drive; anything else names none.
  const bool named = (drive.size() == 1 || (drive.size() == 2 && drive[1] == ':')) &&
                     std::isalpha(static_cast<unsigned char>(drive[0]));
  hostfs::DriveInfo info = named ? drive_info(drive[0]) : hostfs::DriveInfo{};
  if (info.type.empty()) {
    host.MsgBox(
        "The drive (" + std::string(drive) + ") does not exist.  Please specify another drive",
        kVbCritical, "Drive Does not Exist");
    return false;
  }
  if (!DriveTypeAccepted(info.type) || !info.ready) {
    host.MsgBox("The drive you have specified (" + std::string(drive) +
                    ") is not ready, or is a removeable drive.  Please specify another drive",
                kVbCritical, DriveTypeName(info.type) + " Drive Not Valid");
    return false;
  }
  return true;
}

std::string DefaultInstallDir(std::string_view drive, std::string_view sub_folder) {
  std::string_view trimmed = TrimSpaces(drive);
  if (trimmed.empty()) return kDefaultInstallDir;
  // The default folder without its "C:".
  if (sub_folder.empty()) return std::string(trimmed) + (kDefaultInstallDir + 2);
  return std::string(trimmed) + std::string(sub_folder);
}

}  // namespace tarnwick
