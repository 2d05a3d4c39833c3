// Test helpers for the settings: a temporary folder for a real settings file, a second
// connection to that file standing for another program, and a base test class.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/settings_backend.h"
#include "settings/settings_store.h"
#include "support/control_error.h"

namespace tarnwick {

// A fresh folder under the system's temporary folder, removed with its contents.
class SettingsSandbox {
 public:
  SettingsSandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-settings-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
  }
  ~SettingsSandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  SettingsSandbox(const SettingsSandbox&) = delete;
  SettingsSandbox& operator=(const SettingsSandbox&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }
  // The settings file of the test (not created until something is saved).
  std::filesystem::path File() const { return folder_ / "settings.db"; }

 private:
  std::filesystem::path folder_;
};

// Another program's connection to a settings file, for locks, faults and inspection.
class SideConnection {
 public:
  explicit SideConnection(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
  }
  ~SideConnection() { sqlite3_close_v2(db_); }
  SideConnection(const SideConnection&) = delete;
  SideConnection& operator=(const SideConnection&) = delete;

  void Exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
      ADD_FAILURE() << sql << ": " << (message ? message : "?");
    sqlite3_free(message);
  }
  // The first column of every row the query returns.
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(statement);
    return values;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The ControlError the action raises; a failure of the test when it raises none.
template <typename Action>
ControlError CaughtControlError(Action&& action) {
  try {
    action();
  } catch (const ControlError& error) {
    return error;
  }
  ADD_FAILURE() << "no ControlError was raised";
  return ControlError(0, "", "");
}

// A test with a sandbox and a store on its settings file.
class SettingsStoreTest : public ::testing::Test {
 protected:
  SettingsSandbox sandbox_;
  SettingsStore store_{OpenSettingsBackend(sandbox_.File())};
};

}  // namespace tarnwick
