// The program's settings over the settings backend.
#include "settings/settings_store.h"

#include <utility>

namespace tarnwick {

namespace {
// Where the page-setup printer lives inside its branch, as on the original platform.
constexpr std::string_view kPageSetupSection = "PageSetup";
constexpr std::string_view kPageSetupPrinterKey = "printer";
}  // namespace

SettingsStore::SettingsStore(std::unique_ptr<SettingsBackend> backend)
    : backend_(std::move(backend)) {}

std::string SettingsStore::GetSetting(std::string_view section, std::string_view key,
                                      std::string_view default_value) {
  return backend_->Get(kProgramBranch, section, key, default_value);
}

bool SettingsStore::HasSetting(std::string_view section, std::string_view key) {
  // A missing value reads as whichever default is asked for; a stored one reads as itself,
  // which no two different defaults can both equal.
  return backend_->Get(kProgramBranch, section, key, "0") != "0" ||
         backend_->Get(kProgramBranch, section, key, "1") != "1";
}

void SettingsStore::SaveSetting(std::string_view section, std::string_view key,
                                std::string_view value) {
  backend_->Save(kProgramBranch, section, key, value);
}

void SettingsStore::DeleteSetting(std::string_view section) {
  backend_->DeleteSection(kProgramBranch, section);
}

void SettingsStore::DeleteSetting(std::string_view section, std::string_view key) {
  backend_->DeleteKey(kProgramBranch, section, key);
}

std::vector<SettingValue> SettingsStore::GetAllSettings(std::string_view section) {
  return backend_->GetAll(kProgramBranch, section);
}

std::vector<std::string> SettingsStore::ListSections() {
  return backend_->ListSections(kProgramBranch);
}

std::string SettingsStore::GetPageSetupPrinter() {
  return backend_->Get(kPageSetupBranch, kPageSetupSection, kPageSetupPrinterKey, "");
}

void SettingsStore::SavePageSetupPrinter(std::string_view printer) {
  backend_->Save(kPageSetupBranch, kPageSetupSection, kPageSetupPrinterKey, printer);
}

}  // namespace tarnwick
