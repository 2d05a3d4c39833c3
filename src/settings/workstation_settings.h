// The workstation's own settings, which its administrator rolls out to every user of the
// desk: a registry-editor file, workstation.reg, in the workstation's settings folder
// (/etc/xdg/tarnwick/), as `tarnwick settings import --workstation` writes it. Its values
// lie under each user's own: a user's value wins, except for a setting the file locks.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "settings/reg_import.h"

namespace tarnwick {

inline constexpr std::string_view kWorkstationSettingsFileName = "workstation.reg";
// The section of the file that locks settings: key = the setting's name, value "True".
inline constexpr std::string_view kLockedSection = "Locked";

class WorkstationSettings {
 public:
  WorkstationSettings() = default;
  // The values a settings file holds (what ReadRegFile took of it), read from `file`.
  WorkstationSettings(const std::vector<RegFileValue>& values, std::filesystem::path file);

  // The file's value of the section's key.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Whether the file locks the setting of this name (a user setting's name, as the
  // workstation defaults name them, or FCC, LS, LOS).
  bool Locked(std::string_view name) const;
  // The file the values came from; empty when there is none.
  const std::filesystem::path& File() const { return file_; }
  // Why the file could not be read ("" when it was, or there is none).
  const std::string& Problem() const { return problem_; }
  void SetProblem(std::string problem) { problem_ = std::move(problem); }

 private:
  std::vector<RegFileValue> values_;
  std::set<std::string> locked_;  // lower case
  std::filesystem::path file_;
  std::string problem_;
};

// Where the workstation's settings file is: in the most important of the workstation's
// settings folders (/etc/xdg/tarnwick/workstation.reg); nullopt when none is named.
std::optional<std::filesystem::path> WorkstationSettingsPath();

// The workstation's settings as the file holds them now: read again when it changed. An
// empty set when there is no file; one with its Problem when it cannot be read.
std::shared_ptr<const WorkstationSettings> CurrentWorkstationSettings();

// What a user is told of a setting locked for the workstation.
std::string LockedSettingText(std::string_view name, const std::filesystem::path& file);

}  // namespace tarnwick
