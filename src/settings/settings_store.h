// The program's settings: sections of named text values under the application name
// Tarnwick, with the registry's GetSetting / SaveSetting / DeleteSetting behaviour.
#pragma once

#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/password_keyring.h"
#include "platform/settings_backend.h"

namespace tarnwick {

class SettingsStore {
 public:
  explicit SettingsStore(std::unique_ptr<SettingsBackend> backend);

  // The value of the section's key; `default_value` when there is none. A missing value is
  // never an error.
  std::string GetSetting(std::string_view section, std::string_view key,
                         std::string_view default_value = "");
  // Whether the section's key holds a value (an empty one counts).
  bool HasSetting(std::string_view section, std::string_view key);
  // Writes the value, creating the section and key as needed.
  void SaveSetting(std::string_view section, std::string_view key, std::string_view value);
  // Removes the section with all its keys; error 5 when there is no such section.
  void DeleteSetting(std::string_view section);
  // Removes one value; error 5 when there is no such value.
  void DeleteSetting(std::string_view section, std::string_view key);
  // Every value of the section, in the order first written.
  std::vector<SettingValue> GetAllSettings(std::string_view section);
  // Every section, in name order without regard to case.
  std::vector<std::string> ListSections();

  // The page-setup printer of the print window (kept apart from the program's sections).
  std::string GetPageSetupPrinter();
  void SavePageSetupPrinter(std::string_view printer);

  // For transaction scopes: SettingsTransaction transaction(store.Backend()).
  SettingsBackend& Backend() { return *backend_; }

  // The desktop keyring that remembered passwords go to in place of the store, asked with the
  // stop of the control this store serves; without one they stay in the store.
  void UseKeyring(PasswordKeyring* keyring, std::stop_token stop) {
    keyring_ = keyring;
    keyring_stop_ = std::move(stop);
  }
  PasswordKeyring* Keyring() const { return keyring_; }
  std::stop_token KeyringStop() const { return keyring_stop_; }

 private:
  std::unique_ptr<SettingsBackend> backend_;
  PasswordKeyring* keyring_ = nullptr;
  std::stop_token keyring_stop_;
};

}  // namespace tarnwick
