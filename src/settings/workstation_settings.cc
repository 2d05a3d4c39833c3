// Reading the workstation's settings file, again whenever it changes.
#include "settings/workstation_settings.h"

#include <fmt/format.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/system_config.h"
#include "settings/setting_text.h"
#include "support/ascii_text.h"

namespace tarnwick {
namespace fs = std::filesystem;

namespace {

// Reads the workstation's registry-editor settings file and keeps the last result for later calls.
// CurrentWorkstationSettings finds the file through WorkstationSettingsPath and checks its size
// and write time. When these match the cached read, it hands back the same shared object.
// Otherwise it reads the bytes, parses them with ReadRegFile and builds a new WorkstationSettings,
// whose constructor splits the Locked entries into a lower-case name set and keeps the rest, in
// order, for Get. The cache is shared across threads under one mutex, and a failed read is cached
// as an empty set carrying its Problem.
std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The file as last read: its path, size and time tell whether it changed since.
struct ReadFile {
  fs::path path;
  std::uintmax_t size = 0;
  fs::file_time_type time{};
  // Null until the first read, so the default `last` never matches the check before the lock is
  // reused.
  std::shared_ptr<const WorkstationSettings> settings;
};

}  // namespace

WorkstationSettings::WorkstationSettings(const std::vector<RegFileValue>& values, fs::path file)
    : file_(std::move(file)) {
  for (const RegFileValue& value : values) {
    if (EqualNoCase(value.section, kLockedSection)) {
      // Only Locked entries whose value reads as true enter the set, lower-cased for Locked's
      // lookup; no Locked entry reaches values_, so Get never returns one.
      if (BooleanFromTextOr(value.value, false)) locked_.insert(LowerCase(value.key));
      continue;
    }
    // File order is kept so that Get's backward search meets the last occurrence first.
    values_.push_back(value);
  }
}

std::optional<std::string> WorkstationSettings::Get(std::string_view section,
                                                    std::string_view key) const {
  // The last of a section's values wins, as it does when a file is imported.
  for (auto value = values_.rbegin(); value != values_.rend(); ++value) {
    if (EqualNoCase(value->section, section) && EqualNoCase(value->key, key)) return value->value;
  }
  return std::nullopt;
}

bool WorkstationSettings::Locked(std::string_view name) const {
  // Both sides are lower case, so "fcc" and "FCC" find the same lock.
  return locked_.contains(LowerCase(name));
}

std::optional<fs::path> WorkstationSettingsPath() {
  const std::vector<fs::path> folders = SystemConfigFolders();
  if (folders.empty()) return std::nullopt;
  // The first folder that holds the file, else the most important, where it is written.
  for (const fs::path& folder : folders) {
    // With an error code, a folder that cannot be checked counts as lacking the file, and the
    // search goes on.
    std::error_code ec;
    if (fs::exists(folder / kWorkstationSettingsFileName, ec))
      return folder / kWorkstationSettingsFileName;
  }
  return folders.front() / kWorkstationSettingsFileName;
}

std::shared_ptr<const WorkstationSettings> CurrentWorkstationSettings() {
  static std::mutex mutex;
  static ReadFile last;
  const std::optional<fs::path> path = WorkstationSettingsPath();
  std::error_code size_error;
  std::error_code time_error;
  // The error-code overloads do not throw: a missing file sets size_error and leads to the empty
  // set below.
  const std::uintmax_t size = path ? fs::file_size(*path, size_error) : 0;
  const fs::file_time_type time =
      path ? fs::last_write_time(*path, time_error) : fs::file_time_type{};
  if (!path || size_error || time_error) {
    // Not stored in `last`, so each call stats the file again until it appears.
    return std::make_shared<const WorkstationSettings>();
  }
  std::lock_guard lock(mutex);
  // A change is seen only through path, size or write time; a rewrite that keeps all three returns
  // the old settings.
  if (last.settings && last.path == *path && last.size == size && last.time == time) {
    return last.settings;
  }
  // An empty object exists before any step can throw, so the catch always has something to carry
  // the problem.
  auto settings = std::make_shared<WorkstationSettings>();
  try {
    // Decided on the size from the stat, before any byte is read.
    if (size > kMaxRegFileBytes) throw RegFileError(0, "it is larger than any settings file");
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) throw RegFileError(0, "it cannot be read");
    // Any exception from ReadRegFile lands in the catch below, leaving `settings` empty.
    settings = std::make_shared<WorkstationSettings>(ReadRegFile(bytes.str()).values, *path);
  } catch (const std::exception& error) {
    settings->SetProblem(fmt::format("the workstation's settings file {} is not used: {}",
                                     path->string(), error.what()));
  }
  // Failures are cached too, so an unreadable file is not read again until its size or time
  // changes.
  last = {*path, size, time, settings};
  return settings;
}

std::string LockedSettingText(std::string_view name, const fs::path& file) {
  return fmt::format(
      "\"{}\" is set for this workstation by its administrator ({}) and cannot be changed "
      "here. Ask the administrator to change it for the workstation.",
      name, file.string());
}

}  // namespace tarnwick
