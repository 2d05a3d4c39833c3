// The transaction scope of the settings backend and the place of the settings file.
#include "platform/settings_backend.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace tarnwick {

SettingsTransaction::SettingsTransaction(SettingsBackend& backend) : backend_(backend) {
  backend_.BeginTransaction();
}

SettingsTransaction::~SettingsTransaction() {
  if (!finished_) backend_.RollbackTransaction();
}

void SettingsTransaction::Commit() {
  backend_.CommitTransaction();
  finished_ = true;
}

namespace {

// The value of an environment variable, "" when it is unset.
std::string Variable(const EnvironmentLookup& environment, const char* name) {
  const char* value = environment(name);
  return value ? std::string(value) : std::string();
}

// The home folder: $HOME, or the password database's entry for this user when HOME is unset
// (as under some service managers).
std::filesystem::path HomeFolder(const EnvironmentLookup& environment) {
  std::string home = Variable(environment, "HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return "/";
}

}  // namespace

std::filesystem::path ResolveSettingsPath(std::string_view explicit_path,
                                          const EnvironmentLookup& environment) {
  if (!explicit_path.empty()) return std::filesystem::path(explicit_path);
  std::string from_variable = Variable(environment, "TARNWICK_SETTINGS");
  if (!from_variable.empty()) return from_variable;
  // XDG base directories say a relative XDG_CONFIG_HOME is to be ignored.
  std::filesystem::path config = Variable(environment, "XDG_CONFIG_HOME");
  if (config.empty() || config.is_relative()) config = HomeFolder(environment) / ".config";
  return config / "tarnwick" / "settings.db";
}

std::filesystem::path ResolveSettingsPath(std::string_view explicit_path) {
  return ResolveSettingsPath(explicit_path, [](const char* name) { return std::getenv(name); });
}

}  // namespace tarnwick
