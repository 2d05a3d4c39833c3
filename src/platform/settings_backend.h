// The registry-like store behind the settings: branches of sections holding named text
// values, with the registry's rules (names without regard to case, errors on deleting what
// is not there) and transactions so a bulk save lands whole or not at all.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The program's own settings: every section the control reads and writes by name.
inline constexpr std::string_view kProgramBranch = "Tarnwick";
// The print window's page-setup values, apart from the program's sections so that they
// never show up in a settings listing or export.
inline constexpr std::string_view kPageSetupBranch = "PageSetup";

// The source named by the errors the store raises, as the run time names the project.
inline constexpr const char* kSettingsErrorSource = "Tarnwick";

// One named value of a section.
struct SettingValue {
  std::string key;
  std::string value;

  bool operator==(const SettingValue&) const = default;
};

// Sections and values under a branch. Section and key names match without regard to ASCII
// case and keep the spelling first written. A section exists from its first save until it
// is deleted, even when its values are all deleted. Failures of the underlying file are
// ControlErrors that name the file and say what to do. One backend serves one thread.
class SettingsBackend {
 public:
  virtual ~SettingsBackend() = default;

  // The value, or `default_value` when the section, the key or the whole store is missing.
  virtual std::string Get(std::string_view branch, std::string_view section, std::string_view key,
                          std::string_view default_value) = 0;
  // Writes the value, creating the section and the key as needed. An empty section or key
  // name raises error 5.
  virtual void Save(std::string_view branch, std::string_view section, std::string_view key,
                    std::string_view value) = 0;
  // Removes the section with all its values; error 5 when there is no such section.
  virtual void DeleteSection(std::string_view branch, std::string_view section) = 0;
  // Removes one value (the section stays); error 5 when there is no such value.
  virtual void DeleteKey(std::string_view branch, std::string_view section,
                         std::string_view key) = 0;
  // Every value of the section, in the order the values were first written.
  virtual std::vector<SettingValue> GetAll(std::string_view branch, std::string_view section) = 0;
  // The sections of the branch in name order without regard to case.
  virtual std::vector<std::string> ListSections(std::string_view branch) = 0;

  // Transactions nest; only the outermost commit makes the changes visible to others.
  // SettingsTransaction pairs these calls.
  virtual void BeginTransaction() = 0;
  virtual void CommitTransaction() = 0;
  // Never throws: it runs from destructors while an error is on its way out.
  virtual void RollbackTransaction() noexcept = 0;
};

// A transaction scope: begun on construction, rolled back on destruction unless committed.
class SettingsTransaction {
 public:
  explicit SettingsTransaction(SettingsBackend& backend);
  ~SettingsTransaction();
  SettingsTransaction(const SettingsTransaction&) = delete;
  SettingsTransaction& operator=(const SettingsTransaction&) = delete;

  void Commit();

 private:
  SettingsBackend& backend_;
  bool finished_ = false;
};

// How long a save waits for another program that holds the file's write lock.
inline constexpr std::chrono::milliseconds kSettingsBusyTimeout{5000};

// The store in a SQLite file. The file and its folder are created on the first write, never
// by a read: reads of a file that does not exist give their defaults.
std::unique_ptr<SettingsBackend> OpenSettingsBackend(
    const std::filesystem::path& file,
    std::chrono::milliseconds busy_timeout = kSettingsBusyTimeout);

// Looks up an environment variable; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Where the settings file is: the explicit path (the --settings option) if given, else
// TARNWICK_SETTINGS, else $XDG_CONFIG_HOME/tarnwick/settings.db, else
// $HOME/.config/tarnwick/settings.db; with none of these std::invalid_argument says why.
std::filesystem::path ResolveSettingsPath(std::string_view explicit_path,
                                          const EnvironmentLookup& environment);
std::filesystem::path ResolveSettingsPath(std::string_view explicit_path);

}  // namespace tarnwick
