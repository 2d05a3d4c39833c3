// The transaction scope of the settings backend and the place of the settings file.
#include "platform/settings_backend.h"

#include <cstdlib>
#include <stdexcept>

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

// The home folder: $HOME. Without it there is no place of this user's own to keep the
// settings, and the agent does not start.
std::filesystem::path HomeFolder(const EnvironmentLookup& environment) {
  std::string home = Variable(environment, "HOME");
  if (home.empty() || home.front() != '/') {
    throw std::invalid_argument(
        "HOME is not set, so the settings have no folder of this user's own: set HOME (or "
        "XDG_CONFIG_HOME), or name the database with --settings");
  }
  return home;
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
